#pragma once
// The port page of the settings dialog: the port in use, the choice of
// device, the trace file, and the stations of the simulated receiver. Saved
// with the dialog, apart from the radio's own settings: it never counts as a
// change of those and never asks the main window to retune.

#include "settings/page/settings_page.h"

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

class PortGroup : public QGroupBox, public SettingsPage {
    Q_OBJECT
public:
    PortGroup(mainwin::Form1& main, radio::PortFactoryHooks hooks);

    QString Title() const override { return title(); }
    QWidget* Widget() override { return this; }
    // From the store and the port in use.
    void Fill() override;
    std::optional<PageProblem> Validate() override { return std::nullopt; }
    // A new trace file that would wipe the store or the log is refused, and
    // someone else's file is overwritten only when the user agrees.
    bool Confirm() override;
    // Switches to the chosen port when the choice changed, loads the present
    // position on it, and saves what changed. When the chosen port cannot be
    // opened nothing of the page is saved and the program stays on the port
    // it had.
    std::optional<PageProblem> Apply(StoreWrites& writes) override;
    void Undo() override;
    void Committed() override;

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
    bool TraceChanged() const;

    mainwin::Form1& main_;
    radio::PortFactoryHooks hooks_;
    QString storedDevice_;
    QString storedTrace_;
    QString storedStations_;
    // What the last Apply made take effect, for Undo.
    struct Applied {
        bool switched = false;        // to another port; `device` and `trace` were in use
        QString device;
        QString trace;
        std::unique_ptr<radio::ParallelPort> previous;   // that port, when it could be kept
        bool stationsHeard = false;   // the receiver in use took the new stations
    };
    Applied undo_;
};

} // namespace settings
