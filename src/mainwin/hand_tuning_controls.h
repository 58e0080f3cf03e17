#pragma once
// The frequency display as a control: type a frequency on it, turn the wheel
// over it, step with the arrow and page keys; and its look while the set
// transmits. The rules (what a typed text means, where a step leads, when
// the hand may tune) are the core's (rig/hand_tuning.h); here only events.

#include "rig/hand_tuning.h"

#include <QFont>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

class QLabel;

namespace mainwin {

class Form1;

// The entry over the frequency display: Esc or leaving it cancels.
class FrequencyEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void cancelled();
protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class HandTuning : public QObject {
    Q_OBJECT
public:
    explicit HandTuning(Form1& form);

    FrequencyEdit* Entry() const { return entry_; }
    bool EntryOpen() const;
    // Opens the entry with `text` (a first digit, or the frequency shown,
    // selected), where the hand may tune now.
    void OpenEntry(const QString& text, bool selected);
    // Enter: tunes, or says why not and keeps the entry.
    void Accept();
    // Esc, leaving the entry: nothing is sent.
    void Cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddKeys();
    void Step(int steps);
    void Wheel(int angleDelta);

    Form1& form_;
    FrequencyEdit* entry_ = nullptr;
    const QObject* display_ = nullptr;   // the frequency display, whose wheel events are watched
    QPointer<QWidget> focusBefore_;   // where the keys went before the entry opened
    radio::WheelNotches notches_;
    bool closing_ = false;
};

// While the set transmits the frequency display says so: a thick red frame
// round it, red digits (a little smaller) and a large red "TX" block beside
// them. Leaving transmit restores the display's own look.
class TransmitLook : public QObject {
    Q_OBJECT
public:
    explicit TransmitLook(Form1& form);
    QLabel* Badge() const { return badge_; }

private:
    void Show(bool transmitting);

    Form1& form_;
    QLabel* badge_ = nullptr;
    // The display's own look, to return to.
    QString frameStyle_;
    int frameWidth_ = 1;
    QString digitsStyle_;
    QFont digitsFont_;
};

} // namespace mainwin
