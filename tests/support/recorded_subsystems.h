// The recording fakes of the placeholder subsystems the shell drives, installed for a test's
// lifetime: each records its calls in the test call log, then does what the placeholder does.
#pragma once

#include "support/recorded_frontend.h"
#include "support/recorded_hud.h"
#include "support/recorded_net.h"
#include "support/scoped_service.h"

namespace testing_support {

struct RecordedSubsystems {
  // net, frontend, hud
  RecordedNetSession netSessionFake;
  ScopedService<INetSession> netSessionSlot{netSession, netSessionFake};
  RecordedPlayerProfiles playerProfilesFake;
  ScopedService<IPlayerProfiles> playerProfilesSlot{playerProfiles, playerProfilesFake};
  RecordedStatisticsTables statisticsTablesFake;
  ScopedService<IStatisticsTables> statisticsTablesSlot{statisticsTables, statisticsTablesFake};
  RecordedFrontEndScreens frontEndScreensFake;
  ScopedService<IFrontEndScreens> frontEndScreensSlot{frontEndScreens, frontEndScreensFake};
  RecordedViewWorlds viewWorldsFake;
  ScopedService<IViewWorlds> viewWorldsSlot{viewWorlds, viewWorldsFake};
  RecordedInterfaceManager interfaceManagerFake;
  ScopedService<IInterfaceManager> interfaceManagerSlot{interfaceService, interfaceManagerFake};
  RecordedMapView mapViewFake;
  ScopedService<CMapView> mapViewSlot{mapView, mapViewFake};
  RecordedShortcutTable shortcutTableFake;
  ScopedService<IShortcutTable> shortcutTableSlot{shortcutTable, shortcutTableFake};
};

}  // namespace testing_support
