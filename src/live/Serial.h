#pragma once
// The station's serial line and the relay client as one include: framing, the settings lists,
// the Com-to-device map and the line errors. No window code here.
#include "live/RecordFramer.h"
#include "live/SerialSettings.h"
#include "platform/ComPorts.h"
#include "platform/LineErrors.h"
