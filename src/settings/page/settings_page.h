#pragma once
// A group of settings on the settings dialog, as the dialog sees it: a
// widget to show, filled from the store each time the dialog becomes
// active, checked and applied when the user saves.
//
// The dialog saves its pages whole or not at all: it checks every page
// (Validate, then Confirm) before it applies the first one, so a refusal or
// a "No" leaves everything as it was. Apply is for what can only go wrong
// while taking effect (a port that will not open, an address already
// taken); when one page cannot take effect, the pages applied before it
// undo theirs, and the store is written only once every page has taken
// effect, in one write with the rest of the dialog.
//
// A page knows nothing of the dialog. It is added with one line where the
// program is wired together, and the dialog places its widget among the
// others in the order added.

#include "store/settings_store.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace settings {

// What stops a save, in the words the user reads, and the control that
// gets the focus (none: the focus stays where it is).
struct PageProblem {
    QString message;
    QWidget* focus = nullptr;
};

// What the pages of one save write to the store, gathered for one write.
using StoreWrites = QList<radio::SettingsStore::Entry>;

class SettingsPage {
public:
    virtual ~SettingsPage();

    // The page's name: the caption of its frame.
    virtual QString Title() const = 0;
    // The page's controls, sized by the page. The dialog puts the widget
    // into its window but never deletes it: it lives exactly as long as the
    // page (a page may be its own widget).
    virtual QWidget* Widget() = 0;

    // From the store and what is running now; each time the dialog becomes active.
    virtual void Fill() = 0;
    // The first thing that keeps the page from being saved, or none.
    // Shows nothing, asks nothing, writes nothing.
    virtual std::optional<PageProblem> Validate() = 0;
    // The last word before anything of the dialog is written: a question
    // the user must agree to (or a refusal that comes with one). False when
    // the save is to stop; the page has said why and put the focus. Asked
    // only when every page has validated. Most pages have nothing to ask.
    virtual bool Confirm();
    // Makes what changed take effect and adds the entries to write to
    // `writes`; the page writes nothing to the store itself, and keeps what
    // it read in Fill (the dialog closes after a save that goes through, and
    // the next visit fills it afresh). When it cannot take effect, nothing
    // of what runs has changed and the problem says why. Notices about a
    // change that did take effect the page shows itself.
    virtual std::optional<PageProblem> Apply(StoreWrites& writes) = 0;
    // Takes back what the last Apply made take effect, because a page
    // applied after it could not. Pages whose changes only take effect
    // through the store have nothing to take back.
    virtual void Undo();
    // The save went through: what the last Apply kept for Undo can go.
    virtual void Committed();
};

} // namespace settings
