#include "frmSupport.h"

#include "frmLog.h"
#include "platform/DataFolder.h"
#include "platform/Registry.h"

#include <QComboBox>

void fillTracksCombo(QComboBox* list)
{
    QStringList names;
    int type = 0;
    if (GetRegistryValueNames(kTracksKey, names, type))
        list->addItems(names);
}

QString raceLogFolder()
{
    const QString folder = GetRegistryValue(kRaceLogPathKey, QStringLiteral("0"));
    return folder == kNoKeyValue ? programFolder() : folder;
}
