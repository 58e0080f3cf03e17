#pragma once
// The channel library: the ten memory channels and up to 100 library
// channels side by side as channel lines, copied between the two lists,
// deleted, searched by receive frequency and written back packed.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace radio {
class SettingsStore;
}
namespace mainwin {
class ActivationTracker;
class Toolkit;
}

namespace library {

class CsvDialogs;

class Form6 : public QWidget {
    Q_OBJECT
public:
    Form6(radio::SettingsStore& store, mainwin::Toolkit& toolkit, mainwin::ActivationTracker& activation);
    ~Form6() override;

    // The windows that cannot be used while the library is open, by name.
    static const QStringList& OtherWindowNames();

    // Handlers.
    void Form_Activate();
    void Command1_Click();   // "<--": library line to the channels
    void Command2_Click();   // "-->": channel line to the library
    void Command7_Click();   // delete from the channels
    void Command4_Click();   // delete from the library
    void Text1_Change();
    void Command8_Click();   // find next
    void Command6_Click();   // write
    void Command5_Click();   // exit
    void Command9_Click();   // "Импорт CSV…": CHIRP CSV into the library list
    void ExportChannels_Click();   // "Экспорт CSV…" > the memory channels
    void ExportLibrary_Click();    // "Экспорт CSV…" > the library

    // The file choices and the import preview (Qt's dialogs unless replaced).
    void SetCsvDialogs(std::unique_ptr<CsvDialogs> dialogs);
    // The tuning step in use, in kHz, written as TStep (5 unless set).
    void SetGridStep(std::function<int()> stepKHz) { gridStep_ = std::move(stepKHz); }

    // Label3 = stored library entries (keys up to the first empty one).
    void LibChe();
    // Label5 = lines in the library list.
    void LibCheList();
    // Both lists to the store: the library packed from key 1, the channel
    // lines split into slots 1, 2, ... and the remaining slots emptied.
    void WriteBack();

    int SearchPos() const { return searchPos_; }
    bool ListsChanged() const { return listsChanged_; }

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QListWidget* List2 = nullptr;   // memory channels
    QListWidget* List1 = nullptr;   // library
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;       // entries stored
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;       // lines listed
    QLineEdit* Text1 = nullptr;     // receive frequency to search for
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;    // "Импорт CSV…"
    QPushButton* Command10 = nullptr;   // "Экспорт CSV…", a menu: channels or library
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void SetOtherWindowsEnabled(bool enabled);
    void CopySelected(QListWidget* from, QListWidget* to, int room, const QString& noRoom,
                      const QString& duplicate);
    void DeleteSelected(QListWidget* list);
    void SelectLibraryLine(int index);
    QStringList LibraryLines() const;
    void ExportCsv(bool channels);

    radio::SettingsStore& store_;
    mainwin::Toolkit& toolkit_;
    std::unique_ptr<CsvDialogs> csvDialogs_;
    std::function<int()> gridStep_ = [] { return 5; };
    int searchPos_ = -1;
    bool listsChanged_ = false;
    bool open_ = false;   // between becoming active and "Выход"
};

} // namespace library
