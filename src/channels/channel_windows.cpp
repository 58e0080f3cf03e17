#include "channel_windows.h"

#include "form2.h"
#include "form3.h"

#include "library/form6.h"
#include "mainwin/form1.h"
#include "mainwin/toolkit.h"
#include "mainwin/window_habits.h"
#include "base/leading_number.h"

#include <QPushButton>

namespace channels {

namespace {

void Present(QWidget* window)
{
    // Window managers that ignore the missing minimise box let the user
    // minimise these windows; show() alone would leave them so.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

ChannelWindows::ChannelWindows(mainwin::Form1& form1) : QObject(&form1), form1_(form1)
{
    connect(form1.Command14, &QPushButton::clicked, this, &ChannelWindows::OpenAddDialog);
    connect(form1.Label7, &mainwin::ClickLabel::clicked, this, &ChannelWindows::ShowEditor);
}

// The windows are top-level windows of their own (a child window would be
// disabled along with the main window), so they are deleted here.
ChannelWindows::~ChannelWindows() = default;

Form3& ChannelWindows::AddDialog()
{
    if (!form3_) {
        form3_ = std::make_unique<Form3>(form1_.Store(), form1_.Kit(), form1_.Activation());
        form3_->SetCancelRetune([this] { form1_.CancelRetune(); });
        connect(form3_->Command2, &QPushButton::clicked, this, &ChannelWindows::ShowEditor);
        connect(form3_->Command4, &QPushButton::clicked, this, &ChannelWindows::ShowLibrary);
    }
    return *form3_;
}

Form2& ChannelWindows::Editor()
{
    if (!form2_) {
        form2_ = std::make_unique<Form2>(form1_.Store(), form1_.Kit(), form1_.Activation());
        form2_->SetCancelRetune([this] { form1_.CancelRetune(); });
        mainwin::OpenBeside(form2_.get(), &form1_, form1_.Store());
        connect(form2_->Command14, &QPushButton::clicked, this, &ChannelWindows::ShowLibrary);
    }
    return *form2_;
}

library::Form6& ChannelWindows::Library()
{
    if (!form6_) {
        form6_ = std::make_unique<library::Form6>(form1_.Store(), form1_.Kit(), form1_.Activation());
        form6_->SetGridStep([this] { return form1_.State().StepFactor * form1_.State().BaseStep; });
        mainwin::OpenBeside(form6_.get(), &form1_, form1_.Store());
    }
    return *form6_;
}

void ChannelWindows::OpenAddDialog()
{
    // The frequency the user sees. The slider's position may stand a step
    // away from it (a from-to scan leaves it one step on), so it is taken
    // from the display, not worked out from the position.
    Form3& dialog = AddDialog();
    dialog.SetPassVar(form1_.Radio().ShownWholeKhz());
    Present(&dialog);
}

void ChannelWindows::ShowEditor() { Present(&Editor()); }

void ChannelWindows::ShowLibrary() { Present(&Library()); }

ChannelWindows* AttachChannelWindows(mainwin::Form1& form1) { return new ChannelWindows(form1); }

} // namespace channels
