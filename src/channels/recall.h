#pragma once
// Channel recall on the main window: the ten number buttons and the two
// arrows that step through the stored channels.

#include <QObject>

namespace mainwin {
class Form1;
}

namespace channels {

class ChannelRecall : public QObject {
    Q_OBJECT
public:
    explicit ChannelRecall(mainwin::Form1& form);

    void NumberButton(int k);   // Command3, Command5..Command13
    void Previous();            // Command15 "<-"
    void Next();                // Command16 "->"

    // The channel "<-" or "->" would recall now (1..10), or 0 for none.
    int PreviousTarget() const;
    int NextTarget() const;

private:
    bool InBand(int k) const;
    void Recall(int k, const QString& label17);
    bool Stored(int k) const;

    mainwin::Form1& form_;
};

// Creates the recall handlers and connects them to the main window's buttons.
ChannelRecall* AttachChannelRecall(mainwin::Form1& form);

} // namespace channels
