/*
 * Helpers shared by the race log windows: filling combo boxes from the tracks store and from the
 * open race logs, selecting a line edit's whole text on focus, and detaching an owner from its
 * children's signals and event filters.
 */
#include "frmSupport.h"

#include "frmLog.h"
#include "platform/Registry.h"

#include "RaceLogs.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

void FillTracksCombo(QComboBox* list)
{
    if (!list)
        return;
    QStringList names;
    int type = 0;
    // Nothing is added when the registry read fails.
    if (GetRegistryValueNames(kTracksKey, names, type))
        list->addItems(names);
}

bool FillRaceLogCombo(const RaceLogList& raceLogs, QComboBox* list)
{
    if (!list)
        return false;
    for (const RaceLogEntry& entry : raceLogs.entries())
        list->addItem(entry.text, int(entry.ref.slot));
    return true;
}

void SelectAllText(QLineEdit* box)
{
    if (box)
        box->setSelection(0, int(box->text().size()));
}

namespace {
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* box = qobject_cast<QLineEdit*>(watched);
            // After the click that gave the focus has placed the cursor, while it keeps it.
            QTimer::singleShot(0, box, [box] {
                if (box->hasFocus())
                    SelectAllText(box);
            });
        }
        // Returning false lets the focus event still reach the box.
        return false;
    }
};
} // namespace

void selectAllOnFocus(QLineEdit* box)
{
    // The filter is parented to the box, so it is deleted along with it.
    if (box)
        box->installEventFilter(new SelectOnFocus(box));
}

void cutChildrenTies(QObject* owner)
{
    // Drops connections from the owner's own signals to itself; the loop below drops every
    // descendant's connections to the owner and removes the owner as a filter on each descendant.
    owner->disconnect(owner);
    for (QObject* child : owner->findChildren<QObject*>()) {
        child->disconnect(owner);
        child->removeEventFilter(owner);
    }
}
