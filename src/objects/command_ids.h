// The command ids of every order a unit, building, squad, player or the interface gives, in one
// number space. An id is named here once; code elsewhere uses these names, never its own.
//
// A few ids mean different things to different kinds of object: the object that receives the
// order decides what it does. Those ids carry one name per kind, each saying the kind it belongs
// to (15 lets a commandable object's crew out but starts a tool unit's repair; 18, 22, 25, 27 and
// 29 likewise).
#pragma once

#include "platform/types.h"

enum CommandId : u16 {
  kCommandNone = 0,
  kCommandWait = 1,
  kCommandDefault = 2,  // also "no command pending" wherever one is awaited

  // Unit commands: a unit's script function handles them.
  kCommandStop = 5,
  kCommandLand = 6,
  kCommandMove = 7,
  kCommandTurnBy = 8,
  kCommandMoveToSpecial = 9,
  kCommandAttack = 10,
  kCommandAttackPoint = 11,
  kCommandEscort = 12,
  kCommandHoldPosition = 13,
  kCommandLetCrewOut = 15,   // a commandable object; runs without a driver
  kCommandToolRepair = 15,   // a tool unit
  kCommandLayMine = 16,      // a miner
  kCommandToolWork = 17,     // a tool unit
  kCommandToolSecond = 18,   // a tool unit
  kCommandSupplyLoading = 18,  // a supply unit
  kCommandSupplyServing = 19,  // a supply unit
  kCommandBuildingJob = 20,    // a build robot
  kCommandConstructionJob = 21,  // a build robot
  kCommandSupplyRequest = 22,    // a building or a train
  kCommandSupplyAmmunition = 22,  // a miner
  kCommandDeploy = 22,            // a moving building
  kSquadCommandBoard = 23,        // a human squad
  kSquadCommandDivide = 24,       // a human squad
  kSquadCommandDivideOne = 25,    // a human squad
  kCommandMoveOnHuman = 25,       // a human squad, never offered
  kSquadCommandMerge = 26,        // a human squad
  kCommandExitCrew = 26,          // a commandable object
  kCommandExitSingleCrew = 27,    // a commandable object; runs without a driver
  kCommandUnloadPassengers = 27,  // a transport
  kCommandDropBuilding = 28,      // a transport
  kCommandPickUpBuilding = 29,    // a transport
  kCommandTrench = 29,            // a build robot
  kCommandFlatTerrain = 30,
  kCommandWall = 31,
  kCommandRoad = 32,
  kCommandWideBridge = 33,
  kCommandNarrowBridge = 34,
  kCommandMineArea = 35,
  kCommandCollectSupplies = 39,  // calls a supply unit to its depot (the order's target)
  kCommandEnterCrew = 41,
  kCommandEnterSingleCrew = 42,
  kCommandJoinDrop = 45,
  kCommandSquadDivide = 46,
  kCommandSquadDivideSingle = 47,
  kCommandSplitMember = 48,
  kCommandExitPassengers = 50,
  kCommandExitSinglePassengers = 51,
  kCommandBuildKit = 52,
  kCommandFetchObject = 53,
  kCommandLights = 54,
  kCommandFireMode = 55,
  // The group turns a platoon hands to all its members at once.
  kCommandRotateFormation = 132,
  kCommandRotateFormationBack = 133,
  kCommandFormation = 135,
  kFirstUnitCommand = kCommandStop,
  kLastUnitCommand = kCommandFormation,
  // The commands every unit answers itself before its script sees them.
  kFirstBasicUnitCommand = kCommandDefault,
  kLastBasicUnitCommand = kCommandLetCrewOut,

  // Interface commands: the interface handles them itself, or sends an order every peer
  // handles at once.
  kCommandChangeScriptDialog = 134,
  // Camera commands read while their keys are held.
  kCommandCameraLeft = 136,
  kCommandCameraRight = 137,
  kCommandCameraUp = 138,
  kCommandCameraDown = 139,
  kCommandCameraZoomIn = 140,
  kCommandCameraZoomOut = 141,
  kCommandCameraAngleUp = 142,
  kCommandCameraAngleDown = 143,
  kCommandCameraRotateLeft = 144,
  kCommandCameraRotateRight = 145,
  kCommandAlliance = 149,
  kCommandGiveUnitsDialog = 150,
  kCommandGiveMoneyDialog = 151,
  kCommandBuildingAlternative = 152,
  kCommandToggleTooltips = 159,
  kCommandPause = 160,
  kCommandFaster = 161,
  kCommandSlower = 162,
  kCommandDefaultSpeed = 163,
  kCommandVoice = 167,
  kCommandPlayerLeft = 168,
  kCommandQuickRecord = 170,
  kCommandMiniMap = 209,
  kCommandPanel = 210,
  kFirstMiniMapCommand = 211,
  kCommandShowEdgeGrid = 225,
  kCommandMapSign = 247,
  kCommandAssemblyPoint = 248,
  kCommandModeSwitch = 249,
  kFirstInterfaceCommand = kCommandRotateFormation,
  kLastInterfaceCommand = kCommandModeSwitch,

  // An order list's marks.
  kCommandBeginRecord = 250,
  kCommandEndRecord = 251,
  kCommandExecuteRecord = 252,
  kCommandBeginQuickRecord = 253,
  kCommandEndQuickRecord = 254,
  kCommandRepeatRecord = 255,

  // Immediate commands, run the moment they are given.
  kFirstImmediateCommand = 256,
  kCommandOrderPoint = 256,  // a supply depot's order point
  // A building's special action: a strike announced to the players, and the quiet one (a strike
  // building that carries no strike flies a spy).
  kCommandStrike = 257,
  kCommandSpyFlight = 258,
  kCommandSwitch = 259,
  kCommandSelfDestruct = 260,
  kCommandSell = 261,
  kCommandToMobile = 262,
  kCommandGateMode = 263,
  kFirstSpyCommand = 264,  // 264..279 spy on player 0..15; they start disabled
  kLastSpyCommand = 279,
  kLastImmediateCommand = 279,

  // Player-level orders.
  kOrderDeclareEnemy = 280,
  kOrderDeclareNeutral = 281,
  kOrderReturnMarked = 282,
  kOrderAlly = 283,
  kOrderAnswerAlliance = 284,
  kOrderGiveUnits = 285,
  kOrderGiveMoney = 286,
  kOrderChangeScript = 287,  // carries four u32 values
  kOrderBuyUnit = 288,
  kOrderBuyUnitForTarget = 289,
  kOrderCancelUnitPurchase = 290,
  kOrderBuyBuilding = 291,
  kOrderCancelBuildingPurchase = 292,
  kOrderSetActiveProductionPoint = 293,
  kOrderSetAssemblyPoint = 294,
  kOrderStandingOrder = 295,
  // The order parameter names the callable strike, the first point its target cell and layer.
  kOrderCallStrike = 296,
  kOrderCallAirStrike = 297,
  kFirstPlayerOrder = kOrderDeclareEnemy,
  kFirstPurchaseOrder = kOrderBuyUnit,
  kLastPlayerOrder = kOrderCallAirStrike,
};
