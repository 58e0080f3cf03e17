#pragma once
// The remote-control group of the settings dialog: the server on or off, the
// address it listens on, and what it is doing now. Saved with the dialog,
// apart from the radio's own settings: it never counts as a change of those
// and never asks the main window to retune.

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace mainwin {
class Form1;
}

namespace settings {

class RemoteGroup : public QGroupBox {
    Q_OBJECT
public:
    RemoteGroup(mainwin::Form1& main, QWidget* parent);

    // From the store and the server; each time the dialog becomes active.
    void Fill();
    // Restarts the server as chosen and saves what changed. False when the
    // choice cannot be used (a bad address, a refused warning, an address
    // that cannot be opened): the problem has been shown, nothing of the
    // group is saved, and the server goes on as before.
    bool Apply(QWidget* dialog);

    QCheckBox* Enabled = nullptr;
    QLineEdit* Address = nullptr;
    QLabel* Status = nullptr;

private:
    void ShowStatus();

    mainwin::Form1& main_;
    bool storedEnabled_ = false;
    QString storedAddress_;
};

} // namespace settings
