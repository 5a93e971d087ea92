# How the demo's computer players play, for their scripts to `.include` (Rivals.s, and DemoAI.s,
# which plays as the rivals do over more units). The code pieces run in state_0(instance) with
# the instance in %esi.
# Natives (stdcall, the player first): 1205 AddAIRecordRole(name, category, rating),
# 1316..1318 AIEnableFeatures3, 2 and 1 (mask, on), 1319 AIEnable, 1253 SetAttackPeriod(ticks),
# 1263 SetAIScaleFactors(strength, hit points).

# unit_name type: in data, the label <type>_name of the unit type's name.
  .macro unit_name type
\type\()_name:
  .asciz "\type"
  .endm

# buys_unit type, category: names the unit type (its unit_name) as one the player buys in the
# category, rated 0x1111, against vehicles and squads alike.
  .macro buys_unit type, category
  pushl $0x1111
  pushl $\category
  pushl $\type\()_name
  pushl -12(%esi)
  call native_1205
  .endm

# rivals_features: keeps of the features only attack planning and enemy actions, automatic enemy
# choice and base defence, eager production and the base steps of the key-building slots 5, 7,
# 1, 3 and 0; attacks every 201 ticks with forces a quarter of the enemy's, rating the enemies
# at three times their hit points.
  .macro rivals_features
  pushl $0
  pushl $0xFFFFFFFF
  pushl -12(%esi)
  call native_1318
  pushl $1
  pushl $0x8004000
  pushl -12(%esi)
  call native_1318
  pushl $1
  pushl -12(%esi)
  call native_1319
  pushl $0
  pushl $0x7FFFFFFE
  pushl -12(%esi)
  call native_1317
  pushl $1
  pushl $0x2010
  pushl -12(%esi)
  call native_1317
  pushl $0
  pushl $0xFFFFFFFF
  pushl -12(%esi)
  call native_1316
  pushl $1
  pushl $0x41A6
  pushl -12(%esi)
  call native_1316
  pushl $201
  pushl -12(%esi)
  call native_1253
  pushl $384
  pushl $128
  pushl -12(%esi)
  call native_1263
  .endm
