#pragma once
// Puts the settings dialog behind the main window's "Config" button, with
// the pages added where the program is wired together.

#include "settings/page/settings_page.h"

#include <QObject>
#include <concepts>
#include <memory>
#include <vector>

namespace mainwin {
class Form1;
}

namespace settings {

class Form5;

class SettingsDialogHost : public QObject {
    Q_OBJECT
public:
    explicit SettingsDialogHost(mainwin::Form1& main);
    ~SettingsDialogHost() override;

    // Adds a page after those added before and returns it. The dialog takes
    // its pages when it is first made; a page added later goes straight in.
    template <std::derived_from<SettingsPage> Page>
    Page* AddPage(std::unique_ptr<Page> page)
    {
        Page* added = page.get();
        Add(std::move(page));
        return added;
    }

    // "Config": hides the main window and shows the dialog, created on first
    // use. The main window's timers go on running.
    void Command17_Click();

    Form5* Dialog() const { return dialog_.get(); }

private:
    void Add(std::unique_ptr<SettingsPage> page);

    mainwin::Form1& main_;
    std::vector<std::unique_ptr<SettingsPage>> pages_;   // until the dialog is made
    std::unique_ptr<Form5> dialog_;
};

// Returns the host, owned by `main`. The dialog has the settings alone
// until pages are added.
SettingsDialogHost* AttachSettingsDialog(mainwin::Form1& main);

} // namespace settings
