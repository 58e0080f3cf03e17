#pragma once
// The per-user store of everything the program remembers: an INI file under
// the user's configuration folder, reached through QSettings.
//
// Section and key names are matched without regard to case. Every write goes
// to disk at once (QSettings writes a temporary file and renames it, so a
// crash leaves the old or the new file); writing a value that is already
// stored writes nothing. A replaced file keeps its owner and permissions, and
// a symbolic link to the file is written through.
//
// A file that exists but cannot be read completely puts the store in a safe
// mode: reads give the caller's defaults, writes are kept in memory only, and
// the file on disk is never touched. That covers a folder that cannot be
// searched, something that is not a regular file (a device, a FIFO), and
// content that does not read as a whole: a line QSettings would drop, text
// that is not UTF-8, a byte-order mark, control characters.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSettings;

namespace radio {

class SettingsStore {
public:
    // Writes the pending changes of `settings` to its file; false on failure.
    // The default syncs and checks the status; tests put a failing disk here.
    using SyncFunction = std::function<bool(QSettings& settings)>;

    // Store kept in `filePath` (created with its folder on the first write).
    explicit SettingsStore(const QString& filePath);
    SettingsStore(const QString& filePath, SyncFunction sync);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME/Telvaro/Telvaro.ini, or ~/.config/Telvaro/Telvaro.ini.
    static QString DefaultPath();

    QString FilePath() const { return path_; }

    // The stored text, or `defaultValue` when the entry is absent.
    QString ReadSetting(const QString& section, const QString& key,
                        const QString& defaultValue = QString()) const;

    // Creates or replaces the entry and writes the file at once.
    // Returns false when the file could not be written (reported once).
    bool WriteSetting(const QString& section, const QString& key, const QString& text);

    // Several entries in one write of the file: after a crash either all of
    // them are there or none. Returns false when the file could not be written.
    struct Entry {
        QString section;
        QString key;
        QString text;
    };
    bool WriteSettings(const QList<Entry>& entries);

    // True unless the file exists but could not be read.
    bool Readable() const { return readable_; }

    // Writes any pending change (normally none: every write is synced).
    void Flush();

    // Called once per kind of problem (cannot read, cannot write) with a
    // message that names the file and the reason, ready to show the user.
    // A file that could not be read is reported as soon as this is set.
    // A problem met before the reporter is set is handed to it when it is set.
    void SetProblemReporter(std::function<void(const QString&)> reporter);

    // The problem found when the store was opened, if any (empty otherwise).
    QString OpeningProblem() const { return openingProblem_; }
    // Only why the file could not be read, for a message of one's own (a
    // batch command ends rather than working on with the defaults).
    QString OpeningReason() const { return openingReason_; }

private:
    QString ActualKey(const QString& section, const QString& key) const;
    void RebuildIndex() const;
    void Report(const QString& message, bool& alreadyReported);
    QString WriteFailureReason() const;
    void Open();
    // Puts one entry into QSettings; false when it already holds that text.
    bool Stage(const QString& section, const QString& key, const QString& text);
    bool Commit();

    QString path_;
    std::unique_ptr<QSettings> settings_;
    SyncFunction sync_;
    bool readable_ = true;
    QString openingProblem_;
    mutable QHash<QString, QString> index_;   // lower-case "section/key" -> name in the file
    mutable bool indexValid_ = false;
    QHash<QString, QString> memoryOnly_;      // writes while the file is unreadable
    std::function<void(const QString&)> reporter_;
    QString openingReason_;
    QStringList pendingReports_;              // found before a reporter was set
    bool readProblemReported_ = false;
    bool writeProblemReported_ = false;
    bool unsaved_ = false;                    // a change the file does not hold yet
};

} // namespace radio
