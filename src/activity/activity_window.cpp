#include "activity_window.h"

#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "formats/channel_line.h"
#include "base/leading_number.h"
#include "store/settings_store.h"
#include "store/store_names.h"
#include "rig/tuning.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace activity {

namespace {

QString Duration(qint64 ms)
{
    const qint64 s = ms / 1000;
    if (s < 60) return QStringLiteral("%1 с").arg(ms / 1000.0, 0, 'f', 1);
    if (s < 3600) return QStringLiteral("%1 мин %2 с").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 ч %2 мин").arg(s / 3600).arg((s % 3600) / 60);
}

QString LocalTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QTableWidgetItem* Cell(const QString& text, qint64 sortValue)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, sortValue);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

int FirstFreeLibrarySlot(const radio::SettingsStore& store)
{
    for (int k = 1; k <= 100; ++k)
        if (store.ReadSetting(radio::kLibrary, radio::ChannelKey(k)).isEmpty()) return k;
    return 0;
}

ActivityWindow::ActivityWindow(mainwin::Form1& form, radio::ActivityLog& log,
                               const radio::ActivityRecorder& recorder, std::function<qint64()> nowMs)
    : QWidget(nullptr, Qt::Window), form_(form), log_(log), recorder_(recorder), now_(std::move(nowMs))
{
    setObjectName(QStringLiteral("ActivityWindow"));
    setWindowTitle(kActivityTitle);
    mainwin::SetWindowFont(this);
    resize(760, 640);

    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Частоты:"), this));
    Range = new QComboBox(this);
    Range->setObjectName(QStringLiteral("ActivityRange"));
    Range->addItems({QStringLiteral("весь диапазон"), QStringLiteral("диапазон \"от\" и \"до\"")});
    controls->addWidget(Range);
    ZoomIn = new QPushButton(QStringLiteral("+"), this);
    ZoomOut = new QPushButton(QStringLiteral("−"), this);
    for (QPushButton* b : {ZoomIn, ZoomOut}) {
        b->setFixedWidth(32);
        controls->addWidget(b);
    }
    controls->addSpacing(16);
    controls->addWidget(new QLabel(QStringLiteral("Время:"), this));
    Span = new QComboBox(this);
    Span->setObjectName(QStringLiteral("ActivitySpan"));
    Span->addItem(QStringLiteral("10 минут"), qint64{600000});
    Span->addItem(QStringLiteral("1 час"), qint64{3600000});
    Span->addItem(QStringLiteral("6 часов"), qint64{6 * 3600000});
    Span->addItem(QStringLiteral("24 часа"), qint64{24 * 3600000});
    Span->addItem(QStringLiteral("7 дней"), qint64{7 * 24 * 3600000LL});
    Span->setCurrentIndex(1);
    controls->addWidget(Span);
    controls->addStretch(1);
    layout->addLayout(controls);

    Picture = new ActivityPicture(this);
    Picture->setObjectName(QStringLiteral("ActivityPicture"));
    Picture->setToolTip(QStringLiteral("Сверху — самое новое. Колесо мыши — масштаб по частоте."));
    layout->addWidget(Picture, 3);

    Table = new QTableWidget(0, 5, this);
    Table->setObjectName(QStringLiteral("ActivityTable"));
    Table->setHorizontalHeaderLabels({QStringLiteral("Частота, kHz"), QStringLiteral("Раз"),
                                      QStringLiteral("В эфире"), QStringLiteral("Впервые"),
                                      QStringLiteral("Последний раз")});
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->setWordWrap(false);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    layout->addWidget(Table, 2);

    auto* buttons = new QHBoxLayout;
    Tune = new QPushButton(QStringLiteral("Настроить сюда"), this);
    Tune->setObjectName(QStringLiteral("ActivityTune"));
    Library = new QPushButton(QStringLiteral("В библиотеку"), this);
    Library->setObjectName(QStringLiteral("ActivityLibrary"));
    Note = new QLabel(this);
    Note->setObjectName(QStringLiteral("ActivityNote"));
    Note->setTextFormat(Qt::PlainText);
    buttons->addWidget(Tune);
    buttons->addWidget(Library);
    buttons->addWidget(Note, 1);
    layout->addLayout(buttons);

    Timer = mainwin::MakeTimer(this, 1000, false);
    connect(Timer, &QTimer::timeout, this, &ActivityWindow::Refresh);
    connect(Range, &QComboBox::currentIndexChanged, this, [this](int) { ApplyRange(); });
    connect(Span, &QComboBox::currentIndexChanged, this, [this](int) { Refresh(); });
    connect(ZoomIn, &QPushButton::clicked, this, [this] {
        const auto& v = Picture->View();
        Picture->Zoom(0.5, (v.fromKHz + v.toKHz) / 2.0);
    });
    connect(ZoomOut, &QPushButton::clicked, this, [this] {
        const auto& v = Picture->View();
        Picture->Zoom(2, (v.fromKHz + v.toKHz) / 2.0);
    });
    connect(Picture, &ActivityPicture::FrequencyClicked, this, &ActivityWindow::SelectFrequency);
    connect(Tune, &QPushButton::clicked, this, &ActivityWindow::TuneHere);
    connect(Library, &QPushButton::clicked, this, &ActivityWindow::AddToLibrary);
    ApplyRange();
}

ActivityWindow::~ActivityWindow() = default;

void ActivityWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ApplyRange();
    Timer->start();
}

void ActivityWindow::hideEvent(QHideEvent* event)
{
    Timer->stop();
    QWidget::hideEvent(event);
}

void ActivityWindow::ApplyRange()
{
    const auto& s = form_.State();
    std::int32_t from = s.LowerBound;
    std::int32_t to = radio::RoundToInt32(s.UpperBound);
    if (Range->currentIndex() == 1) {
        const double a = radio::LeadingNumber(form_.Text2->text());
        const double b = radio::LeadingNumber(form_.Text6->text());
        if (a > 0 && b > a) {
            from = radio::RoundToInt32(a);
            to = radio::RoundToInt32(b);
        }
    }
    if (to <= from) to = from + 50;
    // A little room either side so marks at the edges show whole.
    from -= 5;
    to += 5;
    Picture->SetLimits(from, to);
    PictureView view = Picture->View();
    view.fromKHz = from;
    view.toKHz = to;
    Picture->SetView(view);
    shownRevision_ = ~quint64{0};
    Refresh();
}

void ActivityWindow::Refresh()
{
    PictureView view = Picture->View();
    view.newestMs = now_();
    view.spanMs = Span->currentData().toLongLong();
    Picture->SetView(view);
    Picture->SetData(&log_.Records(), recorder_.Open());
    if (log_.Revision() != shownRevision_) {
        shownRevision_ = log_.Revision();
        FillTable();
    }
}

void ActivityWindow::FillTable()
{
    const std::int32_t selected = SelectedKHz();
    const auto table = log_.Table();
    const int rows = std::min<int>(kTableRows, int(table.size()));
    Table->setUpdatesEnabled(false);
    Table->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const auto& t = table[std::size_t(i)];
        Table->setItem(i, 0, Cell(QString::number(t.kHz), t.kHz));
        Table->setItem(i, 1, Cell(QString::number(t.count), t.count));
        Table->setItem(i, 2, Cell(Duration(t.totalMs), t.totalMs));
        Table->setItem(i, 3, Cell(LocalTime(t.firstMs), t.firstMs));
        Table->setItem(i, 4, Cell(LocalTime(t.lastMs), t.lastMs));
    }
    Table->setUpdatesEnabled(true);
    if (selected) SelectFrequency(selected);
}

void ActivityWindow::SelectFrequency(std::int32_t kHz)
{
    for (int i = 0; i < Table->rowCount(); ++i)
        if (Table->item(i, 0) && Table->item(i, 0)->data(Qt::UserRole).toLongLong() == kHz) {
            Table->selectRow(i);
            return;
        }
}

std::int32_t ActivityWindow::SelectedKHz() const
{
    const int row = Table->currentRow();
    if (row < 0 || !Table->item(row, 0) || !Table->item(row, 0)->isSelected()) return 0;
    return std::int32_t(Table->item(row, 0)->data(Qt::UserRole).toLongLong());
}

void ActivityWindow::TuneHere()
{
    const std::int32_t f = SelectedKHz();
    if (f == 0) {
        form_.Kit().Error(this, QStringLiteral("Выберите частоту в таблице."));
        return;
    }
    // The slider is the scan's while one runs, and a receive load while
    // transmitting would drop the transmit frequency.
    if (!form_.Radio().CanTune() || form_.Transmitting()) {
        form_.Kit().Error(this, QStringLiteral("Сейчас перестроить нельзя: остановите сканирование или передачу."));
        return;
    }
    const auto& s = form_.State();
    if (f < s.LowerBound || f > s.UpperBound) {
        form_.Kit().Error(this, QStringLiteral("Частота %1 kHz не входит в заданный диапазон!").arg(f));
        return;
    }
    // As a recall: the slider's grid point nearest the frequency.
    form_.State().CurrentChannel = 0;
    form_.CoMMent();
    form_.Radio().SetComment(QString());
    form_.sent1(radio::PositionOf(s, f));
    Note->setText(QStringLiteral("Настроено на %1 kHz").arg(form_.Radio().Shown()));
}

void ActivityWindow::AddToLibrary()
{
    const std::int32_t f = SelectedKHz();
    if (f == 0) {
        form_.Kit().Error(this, QStringLiteral("Выберите частоту в таблице."));
        return;
    }
    // An entry outside the band could never be tuned: refused as "tune here" refuses it.
    const auto& s = form_.State();
    if (f < s.LowerBound || f > s.UpperBound) {
        form_.Kit().Error(this, QStringLiteral("Частота %1 kHz не входит в заданный диапазон!").arg(f));
        return;
    }
    radio::SettingsStore& store = form_.Store();
    const int slot = FirstFreeLibrarySlot(store);
    if (slot == 0) {
        form_.Kit().Error(this, QStringLiteral("В библиотеке нет свободного места (100 каналов)."));
        return;
    }
    const QString rx = QString::number(f);
    if (!store.WriteSetting(radio::kLibrary, radio::ChannelKey(slot),
                            radio::MakeChannelLine(rx, rx, QStringLiteral("Активность"))))
        return;   // the store has said why
    Note->setText(QStringLiteral("%1 kHz записано в библиотеку, ячейка %2").arg(rx).arg(slot));
}

} // namespace activity
