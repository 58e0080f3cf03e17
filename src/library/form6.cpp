#include "form6.h"

#include "csv_dialogs.h"
#include "mainwin/toolkit.h"
#include "mainwin/window_frame.h"
#include "mainwin/window_habits.h"
#include "formats/channel_line.h"
#include "formats/chirp_csv.h"
#include "formats/chirp_csv_store.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSaveFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace library {

using namespace radio;

namespace {

using mainwin::Make;

constexpr int kChannelSlots = 10;
constexpr int kLibraryKeys = 100;

const QString kNoRoomChannels = QStringLiteral("Нет места в списке 'Каналы'!");
const QString kNoRoomLibrary = QStringLiteral("Нет места в списке 'Каналы в библиотеке'!");
const QString kInChannels =
    QStringLiteral("Канал с такой частатой приёма в списке 'Каналы' уже существует! Внести?");
const QString kInLibrary =
    QStringLiteral("Канал с такой частатой приёма в списке 'Каналы в библиотеке' уже существует! Внести?");
const QString kSaveQuestion = QStringLiteral("Вы хотите сохранить изменения?");

// The selected line's text; empty when nothing is selected.
QString SelectedText(const QListWidget* list)
{
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// A library line's receive frequency: the number in its first six characters.
double ReceiveFrequency(const QString& line) { return LeadingNumber(QStringView(line).left(6)); }

} // namespace

const QStringList& Form6::OtherWindowNames()
{
    static const QStringList names{QStringLiteral("Form1"), QStringLiteral("Form2"), QStringLiteral("Form3"),
                                   QStringLiteral("Form5")};
    return names;
}

Form6::Form6(SettingsStore& store, mainwin::Toolkit& toolkit, mainwin::ActivationTracker& activation)
    : QWidget(nullptr), store_(store), toolkit_(toolkit), csvDialogs_(std::make_unique<QtCsvDialogs>())
{
    setObjectName(QStringLiteral("Form6"));
    // No minimise, maximise or close box: "Выход" is the way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    mainwin::StateFrame(this);
    BuildControls();

    connect(Timer1, &QTimer::timeout, this, &Form6::LibCheList);
    connect(Command1, &QPushButton::clicked, this, &Form6::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form6::Command2_Click);
    connect(Command7, &QPushButton::clicked, this, &Form6::Command7_Click);
    connect(Command4, &QPushButton::clicked, this, &Form6::Command4_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form6::Text1_Change);
    connect(Command8, &QPushButton::clicked, this, &Form6::Command8_Click);
    connect(Command6, &QPushButton::clicked, this, &Form6::Command6_Click);
    connect(Command5, &QPushButton::clicked, this, &Form6::Command5_Click);
    connect(Command9, &QPushButton::clicked, this, &Form6::Command9_Click);
    mainwin::CloseOnEscape(this, Command5);
    activation.Register(this, [this] { Form_Activate(); });
}

Form6::~Form6() = default;

void Form6::BuildControls()
{
    using mainwin::PlaceFU;
    setWindowTitle(QStringLiteral("Библиотека каналов"));
    mainwin::SetWindowFont(this);
    mainwin::SetOuterSizeFU(this, 12240, 6450);

    Frame1 = Make<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("Библиотека каналов:"));
    PlaceFU(Frame1, 60, 0, 12000, 5880);

    Frame2 = Make<QGroupBox>(Frame1, "Frame2");
    Frame2->setTitle(QStringLiteral("Каналы:"));
    PlaceFU(Frame2, 120, 240, 5820, 3480);
    List2 = Make<QListWidget>(Frame2, "List2");
    PlaceFU(List2, 120, 240, 5580, 3120);

    Frame3 = Make<QGroupBox>(Frame1, "Frame3");
    Frame3->setTitle(QStringLiteral("Каналы в библиотеке:"));
    PlaceFU(Frame3, 6060, 240, 5820, 3480);
    List1 = Make<QListWidget>(Frame3, "List1");
    PlaceFU(List1, 120, 240, 5580, 3120);

    for (QListWidget* list : {List1, List2}) list->setSelectionMode(QAbstractItemView::SingleSelection);

    Command1 = Make<QPushButton>(Frame1, "Command1");
    Command1->setText(QStringLiteral("<--"));
    PlaceFU(Command1, 120, 3840, 2850, 405);
    Command2 = Make<QPushButton>(Frame1, "Command2");
    Command2->setText(QStringLiteral("-->"));
    PlaceFU(Command2, 3090, 3840, 2850, 405);
    Command7 = Make<QPushButton>(Frame1, "Command7");
    Command7->setText(QStringLiteral("Удалить выбранный канал из списка \"Каналы\""));
    PlaceFU(Command7, 120, 4320, 5820, 405);
    Command4 = Make<QPushButton>(Frame1, "Command4");
    Command4->setText(QStringLiteral("Удалить выбранный канал из списка \"Каналы в библиотеке\""));
    PlaceFU(Command4, 120, 4800, 5820, 405);
    Command6 = Make<QPushButton>(Frame1, "Command6");
    Command6->setText(QStringLiteral("Записать"));
    PlaceFU(Command6, 120, 5280, 2850, 405);
    Command5 = Make<QPushButton>(Frame1, "Command5");
    Command5->setText(QStringLiteral("Выход"));
    PlaceFU(Command5, 3090, 5280, 2850, 405);

    Label2 = Make<QLabel>(Frame1, "Label2");
    Label2->setText(QStringLiteral("Каналов в вашей библиотеке:"));
    PlaceFU(Label2, 6060, 3870, 3000, 285);
    Label3 = Make<QLabel>(Frame1, "Label3");
    PlaceFU(Label3, 9120, 3870, 900, 285);
    Label4 = Make<QLabel>(Frame1, "Label4");
    Label4->setText(QStringLiteral("Каналов в списке:"));
    PlaceFU(Label4, 6060, 4200, 3000, 285);
    Label5 = Make<QLabel>(Frame1, "Label5");
    PlaceFU(Label5, 9120, 4200, 900, 285);

    Label1 = Make<QLabel>(Frame1, "Label1");
    Label1->setText(QStringLiteral("Поиск в библиотеке по частоте приёма"));
    PlaceFU(Label1, 6060, 4620, 5820, 285);
    Text1 = Make<QLineEdit>(Frame1, "Text1");
    Text1->setMaxLength(6);
    PlaceFU(Text1, 6060, 4920, 1320, 315);
    Command8 = Make<QPushButton>(Frame1, "Command8");
    Command8->setText(QStringLiteral("Искать следующий"));
    PlaceFU(Command8, 7500, 4875, 2400, 405);

    Command9 = Make<QPushButton>(Frame1, "Command9");
    Command9->setText(QStringLiteral("Импорт CSV…"));
    PlaceFU(Command9, 6060, 5280, 2850, 405);
    Command10 = Make<QPushButton>(Frame1, "Command10");
    Command10->setText(QStringLiteral("Экспорт CSV…"));
    PlaceFU(Command10, 9030, 5280, 2850, 405);
    auto* exportMenu = new QMenu(Command10);
    exportMenu->addAction(QStringLiteral("Каналы…"), this, &Form6::ExportChannels_Click);
    exportMenu->addAction(QStringLiteral("Библиотеку…"), this, &Form6::ExportLibrary_Click);
    Command10->setMenu(exportMenu);

    Timer1 = mainwin::MakeTimer(this, 10, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
}

// ---------------------------------------------------------------- activation

void Form6::Form_Activate()
{
    // While the window is open the others are disabled, so it can become
    // active again only through a window manager letting the user focus a
    // disabled window. The lists then stay as the user left them.
    if (open_) return;
    open_ = true;

    Timer1->start();
    LibChe();
    SetOtherWindowsEnabled(false);

    List1->clear();
    List2->clear();
    for (int k = 1; k <= kChannelSlots; ++k) {
        const QString rx = store_.ReadSetting(kChannelsRx, ChannelKey(k));
        if (rx.isEmpty()) continue;
        List2->addItem(MakeChannelLine(rx, store_.ReadSetting(kChannelsTx, ChannelKey(k)),
                                       store_.ReadSetting(kChannelsComment, ChannelKey(k))));
    }
    for (int k = 1; k <= kLibraryKeys; ++k) {
        const QString line = store_.ReadSetting(kLibrary, ChannelKey(k));
        if (!line.isEmpty()) List1->addItem(line);
    }
}

void Form6::SetOtherWindowsEnabled(bool enabled)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && OtherWindowNames().contains(window->objectName())) window->setEnabled(enabled);
}

void Form6::LibChe()
{
    for (int k = 1; k <= kLibraryKeys; ++k) {
        if (store_.ReadSetting(kLibrary, ChannelKey(k)).isEmpty()) {
            Label3->setText(QString::number(k - 1));
            return;
        }
    }
    Label3->setText(QString::number(kLibraryKeys));   // every key in use
}

void Form6::LibCheList() { Label5->setText(QString::number(List1->count())); }

// ---------------------------------------------------------------- copy and delete

void Form6::CopySelected(QListWidget* from, QListWidget* to, int room, const QString& noRoom,
                         const QString& duplicate)
{
    listsChanged_ = true;
    if (to->count() >= room) {
        toolkit_.Error(this, noRoom);
        return;
    }
    // The whole line is compared, so the same frequency with another TX or
    // comment goes in without a question.
    const QString selected = SelectedText(from);
    for (int i = 0; i < to->count(); ++i) {
        const QString line = to->item(i)->text();
        if (!line.isEmpty() && line == selected) {
            if (!toolkit_.Question(this, duplicate)) return;
            break;
        }
    }
    if (!from->selectedItems().isEmpty()) to->addItem(selected);
}

void Form6::Command1_Click() { CopySelected(List1, List2, kChannelSlots, kNoRoomChannels, kInChannels); }

void Form6::Command2_Click() { CopySelected(List2, List1, kLibraryKeys, kNoRoomLibrary, kInLibrary); }

void Form6::DeleteSelected(QListWidget* list)
{
    listsChanged_ = true;
    const auto items = list->selectedItems();
    if (items.isEmpty() || items.first()->text().isEmpty()) return;
    delete list->takeItem(list->row(items.first()));
    // Nothing stays selected, so a second press deletes nothing by accident.
    list->clearSelection();
    list->setCurrentRow(-1);
}

void Form6::Command7_Click() { DeleteSelected(List2); }

void Form6::Command4_Click() { DeleteSelected(List1); }

// ---------------------------------------------------------------- search

void Form6::Text1_Change() { searchPos_ = -1; }

void Form6::SelectLibraryLine(int index)
{
    List1->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    List1->scrollToItem(List1->item(index));
    searchPos_ = index;
}

void Form6::Command8_Click()
{
    const double wanted = LeadingNumber(Text1->text());
    if (wanted == 0) return;

    const bool going = searchPos_ >= 0;
    for (int i = going ? searchPos_ + 1 : 0; i < List1->count(); ++i) {
        if (ReceiveFrequency(List1->item(i)->text()) == wanted) {
            SelectLibraryLine(i);
            return;
        }
    }
    if (going) {
        toolkit_.ShowMessage(this, QStringLiteral("Поиск окончен"), QStringLiteral("Поиск"),
                             mainwin::MessageIcon::Information, mainwin::MessageButtons::Ok);
        searchPos_ = -1;
    }
}

// ---------------------------------------------------------------- write and exit

void Form6::WriteBack()
{
    // The library and the channels in one write of the file.
    const int m = List1->count();
    const int n = List2->count();
    QList<radio::SettingsStore::Entry> entries;
    for (int i = 1; i <= m; ++i) entries.append({kLibrary, ChannelKey(i), List1->item(i - 1)->text()});
    for (int i = m + 1; i <= kLibraryKeys; ++i) entries.append({kLibrary, ChannelKey(i), QString()});
    for (int i = 1; i <= n; ++i) {
        const ChannelParts parts = SplitChannelLine(List2->item(i - 1)->text());
        entries.append({kChannelsRx, ChannelKey(i), parts.rx});
        entries.append({kChannelsTx, ChannelKey(i), parts.tx});
        entries.append({kChannelsComment, ChannelKey(i), parts.comment});
    }
    for (int i = n + 1; i <= kChannelSlots; ++i) {
        entries.append({kChannelsRx, ChannelKey(i), QString()});
        entries.append({kChannelsTx, ChannelKey(i), QString()});
        entries.append({kChannelsComment, ChannelKey(i), QString()});
    }
    store_.WriteSettings(entries);
}

void Form6::Command6_Click()
{
    WriteBack();
    LibChe();
}

void Form6::Command5_Click()
{
    Timer1->stop();
    SetOtherWindowsEnabled(true);
    if (listsChanged_ && toolkit_.Question(this, kSaveQuestion)) WriteBack();
    hide();
    open_ = false;
    listsChanged_ = false;
}

// ---------------------------------------------------------------- CHIRP CSV

void Form6::SetCsvDialogs(std::unique_ptr<CsvDialogs> dialogs) { csvDialogs_ = std::move(dialogs); }

QStringList Form6::LibraryLines() const
{
    QStringList lines;
    for (int i = 0; i < List1->count(); ++i) lines << List1->item(i)->text();
    return lines;
}

void Form6::Command9_Click()
{
    const QString file = csvDialogs_->OpenCsvFile(this);
    if (file.isEmpty()) return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        toolkit_.Error(this, QStringLiteral("Не удалось открыть файл %1: %2").arg(file, f.errorString()));
        return;
    }
    const CsvImport result = ReadChirpCsv(f.read(kMaxCsvBytes + 1), LibraryImportTarget(store_, LibraryLines()));
    if (!result.ok) {
        toolkit_.Error(this, result.error);
        return;
    }
    if (!csvDialogs_->ConfirmImport(this, file, result)) return;
    // Like "-->": appended to the list, stored by "Записать" or at the exit.
    listsChanged_ = true;
    for (const QString& entry : result.Entries()) List1->addItem(entry);
    LibCheList();
}

void Form6::ExportChannels_Click() { ExportCsv(true); }

void Form6::ExportLibrary_Click() { ExportCsv(false); }

void Form6::ExportCsv(bool channels)
{
    // What the window shows: the stored channels with their numbers, or,
    // after a change, the lists numbered as "Записать" would store them.
    QList<CsvChannel> rows;
    if (!listsChanged_) {
        rows = channels ? ChannelsForCsv(store_) : LibraryLinesForCsv(StoredLibrary(store_));
    } else if (channels) {
        QStringList lines;
        for (int i = 0; i < List2->count(); ++i) lines << List2->item(i)->text();
        rows = LibraryLinesForCsv(lines);
    } else {
        rows = LibraryLinesForCsv(LibraryLines());
    }
    const QString suggested = QDir::home().filePath(channels ? QStringLiteral("telvaro-channels.csv")
                                                             : QStringLiteral("telvaro-library.csv"));
    const QString file = csvDialogs_->SaveCsvFile(this, suggested);
    if (file.isEmpty()) return;
    const QByteArray csv = WriteChirpCsv(rows, gridStep_());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size() || !f.commit()) {
        toolkit_.Error(this, QStringLiteral("Не удалось записать файл %1: %2").arg(file, f.errorString()));
        return;
    }
    toolkit_.ShowMessage(this,
                         QStringLiteral("%1: %2, записано в %3")
                             .arg(channels ? QStringLiteral("Каналов") : QStringLiteral("Записей библиотеки"))
                             .arg(rows.size())
                             .arg(file),
                         QStringLiteral("Экспорт CSV"), mainwin::MessageIcon::Information,
                         mainwin::MessageButtons::Ok);
}

void Form6::closeEvent(QCloseEvent* event)
{
    // No close box, but a window manager can still close the window: that is
    // its "Выход", save question included.
    event->ignore();
    if (isVisible()) Command5_Click();
}

} // namespace library
