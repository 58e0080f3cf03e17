#pragma once
// The questions the library window asks around a CSV import or export: which
// file, and whether to take what the preview shows. Tests answer them.

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace radio {
struct CsvImport;
}

namespace library {

class CsvDialogs {
public:
    virtual ~CsvDialogs() = default;
    // The file to read; empty when the user cancelled.
    virtual QString OpenCsvFile(QWidget* parent) = 0;
    // The file to write, starting at `suggested`; empty when cancelled.
    virtual QString SaveCsvFile(QWidget* parent, const QString& suggested) = 0;
    // Shows every row's fate; true when the user takes the entries.
    virtual bool ConfirmImport(QWidget* parent, const QString& file, const radio::CsvImport& import) = 0;
};

// Qt's own file dialogs (not the desktop's, so they look and act the same
// everywhere) and the preview below.
class QtCsvDialogs : public CsvDialogs {
public:
    QString OpenCsvFile(QWidget* parent) override;
    QString SaveCsvFile(QWidget* parent, const QString& suggested) override;
    bool ConfirmImport(QWidget* parent, const QString& file, const radio::CsvImport& import) override;
};

// One line per row of the file: the library line it becomes, its remarks,
// or why it is skipped; the counts under the list.
class CsvPreviewDialog : public QDialog {
    Q_OBJECT
public:
    CsvPreviewDialog(QWidget* parent, const QString& file, const radio::CsvImport& import);

    QListWidget* Rows = nullptr;
    QLabel* Counts = nullptr;
    QPushButton* Take = nullptr;
    QPushButton* Cancel = nullptr;
};

} // namespace library
