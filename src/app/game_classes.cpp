// Persistent game classes in registration order: lookups meet the last registered first.
#include "app/game_classes.h"

#include "ai/ai_group.h"

#include "aircraft/aircraft.h"
#include "aircraft/bomber.h"
#include "aircraft/paratrooper.h"
#include "aircraft/player_structure.h"
#include "buildings/building.h"
#include "buildings/effects/rotating_sub_object.h"
#include "buildings/effects/tool.h"
#include "effects/attached_effect.h"
#include "effects/bound_effect.h"
#include "effects/effect.h"
#include "effects/flying_effect.h"
#include "effects/mine.h"
#include "buildings/passives/artefact.h"
#include "buildings/passives/construction_site.h"
#include "buildings/passives/effect_passive.h"
#include "buildings/passives/passive.h"
#include "buildings/passives/production_point.h"
#include "buildings/passives/trigger_passive.h"
#include "core/class_registry.h"
#include "gamedata/level.h"
#include "hud/game_interface.h"
#include "gamedata/mission_host.h"
#include "objects/block_attachments.h"
#include "objects/commandable_object.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player_classes.h"
#include "projectiles/projectile.h"
#include "projectiles/train.h"
#include "script/script_code.h"
#include "humans/platoon.h"
#include "subobjects/sub_object.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "subobjects/weapon.h"
#include "units/basic_unit.h"
#include "units/build_robot.h"
#include "units/miner.h"
#include "units/supply_unit.h"
#include "units/moving_building.h"
#include "units/tool_unit.h"
#include "units/transport.h"
#include "units/unit.h"

namespace {

// The records have static storage, so they last as long as the program, and each is passed to
// exactly one RegisterClassOf call below. A new class registered that way needs a record of its
// own here.
CClassRecord genericClass;
CClassRecord mapObjectClass;
CClassRecord levelClass;
CClassRecord missionHostClass;
CClassRecord orderClass;
CClassRecord attachmentClass;
CClassRecord ownedObjectClass;
CClassRecord commandableObjectClass;
CClassRecord platoonClass;
CClassRecord weaponClass;
CClassRecord humanClass;
CClassRecord humanSquadClass;
// The order of these declarations carries no meaning and differs from the order of registration:
// the miner's record stands before the build robot's, yet CBuildRobot is registered first. Only
// the calls in RegisterGameClasses set the order.
CClassRecord minerClass;
CClassRecord buildRobotClass;
CClassRecord supplyUnitClass;
CClassRecord movingBuildingClass;
CClassRecord toolUnitClass;
CClassRecord unitClass;
CClassRecord basicUnitClass;
CClassRecord transportClass;
CClassRecord passiveClass;
CClassRecord buildingClass;
CClassRecord mineClass;
CClassRecord trainClass;
CClassRecord passiveTrainClass;
CClassRecord gameInterfaceClass;
CClassRecord subObjectClass;
CClassRecord effectObjectClass;
CClassRecord effectClass;
CClassRecord boundEffectClass;
CClassRecord attachedEffectClass;
CClassRecord flyingEffectClass;
// Mission objects.
CClassRecord triggerPassiveClass;
CClassRecord simpleTriggerPassiveClass;
CClassRecord artefactClass;
CClassRecord productionPointClass;
CClassRecord effectPassiveClass;
CClassRecord constructionSiteClass;
// Aircraft, markers and the parts that turn.
CClassRecord aircraftClass;
CClassRecord bomberClass;
CClassRecord paratrooperClass;
CClassRecord playerStructureClass;
CClassRecord rotatingSubObjectClass;
CClassRecord toolClass;

}  // namespace

// The sequence of calls is part of the behaviour, because a lookup walks it backwards: of the
// classes registered here, CTool is met first and CGeneric last. Moving a line changes which
// classes are met before it.
void RegisterGameClasses() {
  // Each call ties a C++ type, a record and a class id together. All records have the same type,
  // so the compiler does not notice when two of them are swapped; check that the three names agree
  // when adding a line.
  RegisterClassOf<CGeneric>(genericClass, kClassGeneric);
  RegisterClassOf<CMapObject>(mapObjectClass, kClassMapObject);
  RegisterClassOf<CMissionScriptHost>(missionHostClass, kClassMissionScriptHost);
  RegisterClassOf<CLevel>(levelClass, kClassLevel);
  // Takes no record from this file. It stands between CLevel and COrder, and that place decides
  // when a lookup meets what it registers, just as for the direct calls.
  RegisterScriptCodeClass();
  // The optional third argument is a creation function for the class. Orders, attachments and four
  // of the effect classes pass one; the other direct calls leave the matter to RegisterClassOf.
  // Leaving it out here would bypass CreatePooledOrder.
  RegisterClassOf<COrder>(orderClass, kClassOrder, &CreatePooledOrder);
  RegisterClassOf<CObjectAttachment>(attachmentClass, kClassObjectAttachment,
                                     &CreatePooledAttachment);
  RegisterClassOf<COwnedObject>(ownedObjectClass, kClassOwnedObject);
  RegisterClassOf<CCommandableObject>(commandableObjectClass, kClassCommandableObject);
  RegisterClassOf<CPlatoon>(platoonClass, kClassPlatoon);
  // The player classes and then the AI group enter here, after CPlatoon and before CWeapon, so
  // lookups meet weapons, humans and units ahead of them.
  RegisterPlayerClasses();
  RegisterAIGroupClass();
  RegisterClassOf<CWeapon>(weaponClass, kClassWeapon);
  RegisterClassOf<CHuman>(humanClass, kClassHuman);
  RegisterClassOf<CHumanSquad>(humanSquadClass, kClassHumanSquad);
  // CUnit opens the run of unit classes, so of these it is met last: a lookup passes CTransport,
  // CBasicUnit, CMovingBuilding, CToolUnit, CSupplyUnit, CMiner and CBuildRobot before it gets to
  // CUnit.
  RegisterClassOf<CUnit>(unitClass, kClassUnit);
  RegisterClassOf<CBuildRobot>(buildRobotClass, kClassBuildRobot);
  RegisterClassOf<CMiner>(minerClass, kClassMiner);
  RegisterClassOf<CSupplyUnit>(supplyUnitClass, kClassSupplyUnit);
  RegisterClassOf<CToolUnit>(toolUnitClass, kClassToolUnit);
  RegisterClassOf<CMovingBuilding>(movingBuildingClass, kClassMovingBuilding);
  RegisterClassOf<CBasicUnit>(basicUnitClass, kClassBasicUnit);
  RegisterClassOf<CTransport>(transportClass, kClassTransport);
  RegisterClassOf<CPassive>(passiveClass, kClassPassive);
  RegisterClassOf<CBuilding>(buildingClass, kClassBuilding);
  RegisterClassOf<CMine>(mineClass, kClassMine);
  RegisterClassOf<CTrain>(trainClass, kClassTrain);
  RegisterClassOf<CPassiveTrain>(passiveTrainClass, kClassPassiveTrain);
  RegisterClassOf<CGameInterface>(gameInterfaceClass, kClassGameInterface);
  RegisterClassOf<CSubObject>(subObjectClass, kClassSubObject);
  // Registered without a creation function, unlike the four effect classes that follow.
  RegisterClassOf<CEffectObject>(effectObjectClass, kClassEffectObject);
  // The creation function is a template, so its type argument has to name the same class as the
  // registration: each of these four lines repeats its type in both places.
  RegisterClassOf<CEffect>(effectClass, kClassEffect, &CreatePooledEffect<CEffect>);
  RegisterClassOf<CBoundEffect>(boundEffectClass, kClassBoundEffect, &CreatePooledEffect<CBoundEffect>);
  RegisterClassOf<CAttachedEffect>(attachedEffectClass, kClassAttachedEffect, &CreatePooledEffect<CAttachedEffect>);
  RegisterClassOf<CFlyingEffect>(flyingEffectClass, kClassFlyingEffect, &CreatePooledEffect<CFlyingEffect>);
  // The projectile classes join between the effects and the mission objects, so lookups meet them
  // before any effect class above.
  RegisterProjectileClasses();
  // Mission objects.
  RegisterClassOf<CTriggerPassive>(triggerPassiveClass, kClassTriggerPassive);
  // Coming after CTriggerPassive, it is met before it.
  RegisterClassOf<CSimpleTriggerPassive>(simpleTriggerPassiveClass, kClassSimpleTriggerPassive);
  RegisterClassOf<CArtefact>(artefactClass, kClassArtefact);
  RegisterClassOf<CProductionPoint>(productionPointClass, kClassProductionPoint);
  RegisterClassOf<CEffectPassive>(effectPassiveClass, kClassEffectPassive);
  RegisterClassOf<CConstructionSite>(constructionSiteClass, kClassConstructionSite);
  // Aircraft, markers and the parts that turn.
  RegisterClassOf<CAircraft>(aircraftClass, kClassAircraft);
  // CBomber, and CParatrooper after it, follow CAircraft, so a lookup gets to both before
  // CAircraft.
  RegisterClassOf<CBomber>(bomberClass, kClassBomber);
  RegisterClassOf<CParatrooper>(paratrooperClass, kClassParatrooper);
  RegisterClassOf<CPlayerStructure>(playerStructureClass, kClassPlayerStructure);
  RegisterClassOf<CRotatingSubObject>(rotatingSubObjectClass, kClassRotatingSubObject);
  // As the last registration here, this is the first of these classes a lookup meets. A line added
  // below it would take that place.
  RegisterClassOf<CTool>(toolClass, kClassTool);
}
