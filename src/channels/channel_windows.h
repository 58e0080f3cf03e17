#pragma once
// The channel windows of the main window: the add-channel dialog, the channel
// editor and the library window, created on first use and afterwards only
// hidden and shown. "Добавить канал" and the "Channel" caption open them from
// the main window; the dialogs' own buttons open one another.

#include <QObject>
#include <memory>

namespace mainwin {
class Form1;
}
namespace library {
class Form6;
}

namespace channels {

class Form2;
class Form3;

class ChannelWindows : public QObject {
    Q_OBJECT
public:
    explicit ChannelWindows(mainwin::Form1& form1);
    ~ChannelWindows() override;

    // The windows, created hidden on first use.
    Form3& AddDialog();
    Form2& Editor();
    library::Form6& Library();
    bool AddDialogCreated() const { return form3_ != nullptr; }
    bool EditorCreated() const { return form2_ != nullptr; }
    bool LibraryCreated() const { return form6_ != nullptr; }

    // "Добавить канал": the dialog opens with the frequency the main window
    // shows, or comes to the front and takes the new frequency.
    void OpenAddDialog();
    // The "Channel" caption and the dialog's "Каналы".
    void ShowEditor();
    // "Библиотека" of the editor and of the dialog.
    void ShowLibrary();

private:
    mainwin::Form1& form1_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<library::Form6> form6_;
};

// Wires the main window's "Добавить канал" and "Channel" to the channel
// windows. The returned object belongs to the main window.
ChannelWindows* AttachChannelWindows(mainwin::Form1& form1);

} // namespace channels
