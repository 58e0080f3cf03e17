#include "settings_page.h"

namespace settings {

SettingsPage::~SettingsPage() = default;

bool SettingsPage::Confirm()
{
    return true;
}

void SettingsPage::Undo() {}

void SettingsPage::Committed() {}

} // namespace settings
