#pragma once
// The port group of the settings dialog: the port in use, the choice of
// device, the trace file, and the stations of the simulated receiver. Saved
// with the dialog, apart from the radio's own settings: it never counts as a
// change of those and never asks the main window to retune.

#include "ports/port_factory.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mainwin {
class Form1;
}

namespace settings {

inline const QString kSimulator = QStringLiteral("Simulator");
inline const QString kSimStations = QStringLiteral("Stations");

class PortGroup : public QGroupBox {
    Q_OBJECT
public:
    PortGroup(mainwin::Form1& main, radio::PortFactoryHooks hooks, QWidget* parent);

    // From the store and the port in use; each time the dialog becomes active.
    void Fill();
    // Switches to the chosen port when the choice changed, loads the present
    // position on it, and saves what changed. False when the chosen port
    // cannot be opened: the problem has been shown, nothing of the group is
    // saved, and the program stays on the port it had.
    bool Apply(QWidget* dialog);

    // While the set transmits the port stays as it is.
    bool Transmitting() const;
    QString ChosenDevice() const;

    QLabel* InUse = nullptr;
    QComboBox* Device = nullptr;
    QLabel* TxNote = nullptr;
    QLineEdit* Trace = nullptr;
    QPushButton* TraceBrowse = nullptr;
    QLabel* StationsLabel = nullptr;
    QLineEdit* Stations = nullptr;

private:
    void ShowStationsWhenSimulated();
    void BrowseTrace();

    mainwin::Form1& main_;
    radio::PortFactoryHooks hooks_;
    QString storedDevice_;
    QString storedTrace_;
    QString storedStations_;
};

} // namespace settings
