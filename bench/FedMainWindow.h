#pragma once
// The main window as the record benches feed it: the link set to TCP/IP so that no port is
// opened and records are handed in, every box answered OK, the poll and page timers stopped.
#include "app/frmMain.h"
#include "live/Globals.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"

struct FedMainWindow {
    CirrodynState state;
    MsgBoxRecorder boxes{vbOK};
    bool linked = (linktest::storeLink(25), true); // before the window reads the settings
    frmMain window{state};
    bool loaded = false; // every load step ran: a bench measures nothing on a window without

    FedMainWindow()
    {
        loaded = window.load();
        window.tmrSend.stop();
        window.tmrMain.stop();
    }
    // As the racer sees it: shown at the default size.
    void showOnScreen()
    {
        window.resize(1024, 720);
        window.show();
    }
};
