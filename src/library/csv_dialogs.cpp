#include "csv_dialogs.h"

#include "mainwin/toolkit.h"
#include "formats/chirp_csv.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace library {

namespace {

const QString kCsvFilter = QStringLiteral("CHIRP CSV (*.csv *.CSV);;Все файлы (*)");

} // namespace

QString QtCsvDialogs::OpenCsvFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Импорт CSV"), QDir::homePath(), kCsvFilter,
                                        nullptr, QFileDialog::DontUseNativeDialog);
}

QString QtCsvDialogs::SaveCsvFile(QWidget* parent, const QString& suggested)
{
    QFileDialog dialog(parent, QStringLiteral("Экспорт CSV"), suggested, kCsvFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

bool QtCsvDialogs::ConfirmImport(QWidget* parent, const QString& file, const radio::CsvImport& import)
{
    CsvPreviewDialog dialog(parent, file, import);
    return dialog.exec() == QDialog::Accepted;
}

CsvPreviewDialog::CsvPreviewDialog(QWidget* parent, const QString& file, const radio::CsvImport& import)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CsvPreview"));
    setWindowTitle(QStringLiteral("Импорт CSV: ") + QFileInfo(file).fileName());
    mainwin::SetWindowFont(this);
    resize(760, 460);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Что станет с каждой строкой файла %1:").arg(file), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    Rows = mainwin::Make<QListWidget>(this, "Rows");
    Rows->setSelectionMode(QAbstractItemView::NoSelection);
    Rows->setFocusPolicy(Qt::NoFocus);   // no current-row frame on a list that is only read
    for (const radio::CsvRow& row : import.rows) {
        auto* item = new QListWidgetItem(row.Describe(), Rows);
        if (!row.taken) item->setForeground(QColor(0x9a, 0x1c, 0x1c));
        else if (!row.warnings.isEmpty()) item->setForeground(QColor(0x8a, 0x5a, 0x00));
    }
    layout->addWidget(Rows, 1);

    Counts = mainwin::Make<QLabel>(this, "Counts");
    Counts->setText(import.Summary());
    QFont bold = Counts->font();
    bold.setBold(true);
    Counts->setFont(bold);
    layout->addWidget(Counts);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Take = mainwin::Make<QPushButton>(this, "Take");
    Take->setText(QStringLiteral("Добавить в библиотеку (%1)").arg(import.Taken()));
    Take->setEnabled(import.Taken() > 0);
    Take->setDefault(import.Taken() > 0);
    Cancel = mainwin::Make<QPushButton>(this, "Cancel");
    Cancel->setText(QStringLiteral("Отмена"));
    buttons->addWidget(Take);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    connect(Take, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace library
