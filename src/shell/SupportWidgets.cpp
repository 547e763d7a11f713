/*
 * Helpers for line edits and combo boxes. One selects a box's whole text once; another does so on
 * every focus through an event filter owned by the box. Two more fill lists from the registry's
 * track names and from the state's race logs.
 */
#include "SupportWidgets.h"

#include "Globals.h"
#include "platform/Registry.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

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
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, [box] { SelectAllText(box); });
        }
        // Returning false lets the focus event go on to the box, so its own focus handling still
        // runs before the deferred selection.
        return false;
    }
};
} // namespace

void selectAllOnFocus(QLineEdit* box)
{
    // The filter is parented to the box and is deleted with it. Calling this twice installs a
    // second filter.
    if (box)
        box->installEventFilter(new SelectOnFocus(box));
}

void FillTracksCombo(QComboBox* list)
{
    if (!list)
        return;
    QStringList names;
    int valueType = 0;
    // A failed read leaves the list untouched. valueType is filled by the call but not used here.
    if (!GetRegistryValueNames(QStringLiteral("SOFTWARE\\Borvenn\\Main\\Tracks\\"), names,
                               valueType))
        return;
    list->addItems(names);
}

bool FillRaceLogCombo(const CirrodynState& state, QComboBox* list)
{
    if (!list)
        return false;
    for (const RaceLogWindow* log : state.RaceLogs) {
        if (!log)
            continue;
        const QString ident = log->txtPageIdentifier();
        const int slot = log->iIndex();
        // The slot travels as the item's data, so a selection maps back to its log even when
        // identifiers repeat. Slot 0 is shown as "Race Log# 1".
        list->addItem(ident.isEmpty() ? QStringLiteral("Race Log# %1").arg(slot + 1) : ident, slot);
    }
    // Returns true whenever the list exists; null entries are skipped rather than failing.
    return true;
}
