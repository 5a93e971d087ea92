# The unit script of every player's demo units, a person's and a computer player's. Until its
# owner gives a unit its first order it heads for the far bank of the river at its own row and
# is sent on again whenever it stands, so the duel fights without a player. From its first
# order on it only carries out its owner's orders, a computer player's as a person's. Commands,
# each with its option list for the command list: 5 CommandStop, 7 CommandMove to a cell, 10
# CommandAttack an object (the unit drives at it; its weapons fire on their own at what comes in
# reach) and 11 CommandAttackOnPoint (the unit drives to the cell), and 54 CommandSetLights,
# which switches the unit's lights between its two options (on and off, each with its picture).
# Each command is done once the unit is under way.
# Instance words: 2 the goal column (0 until the first call), 3 the goal row, 4 set once the
# owner ordered the unit, 5 the lights' option (0 on, 1 off).
# Natives (stdcall, the object first): 82 GetLocationY, 83 GetLocationX, 97 IsUnderWay,
# 104 StopMovement, 105 MoveToObject, 115 MoveTo(x, y, level); 8 serialises a word of a save
# or load.
  .include "instance_words.s"
  .include "far_bank.s"
  .set instance_size, 24
  .text
  nop
state_0:
  far_bank_state 16
function_5:
  pushl %esi
  movl 8(%esp), %esi
  movl $1, 16(%esi)
  pushl -12(%esi)
  call native_104
  popl %esi
  xorl %eax, %eax
  ret $4
function_7:
  pushl %esi
  movl 8(%esp), %esi
  movl $1, 16(%esi)
  pushl 20(%esp)
  pushl 20(%esp)
  pushl 20(%esp)
  pushl -12(%esi)
  call native_115
  popl %esi
  xorl %eax, %eax
  ret $16
function_10:
  pushl %esi
  movl 8(%esp), %esi
  movl $1, 16(%esi)
  pushl 12(%esp)
  pushl -12(%esi)
  call native_105
  popl %esi
  xorl %eax, %eax
  ret $8
function_11:
  jmp function_7
function_54:
  movl 4(%esp), %ecx
  xorl $1, 20(%ecx)
  xorl %eax, %eax
  ret $4
# function_1(instance): the save and the load of the instance words (native 8 serialises one
# word), without which a loaded unit would choose its goal again from where it stands.
function_1:
  save_words 8, instance_size
  .data
# Plain option lists: no choices, the command's name and description, no picture; flag 1, the
# command can be given (its tooltip names its key).
options_5:
  .long 0, 0, 0, 1
  .long no_value, stop_name, stop_text
options_7:
  .long 0, 0, 0, 1
  .long no_value, move_name, move_text
options_10:
  .long 0, 0, 0, 1
  .long no_value, attack_name, attack_text
options_11:
  .long 0, 0, 0, 1
  .long no_value, point_name, point_text
# The lights: two options chosen by instance word 5, each with its picture; the title's picture
# shows while the selected units differ; flag 1, the command can be given.
options_54:
  .long 2, 20, 232, 1
  .long lights_on_picture, lights_on_name, lights_on_text
  .long lights_off_picture, lights_off_name, lights_off_text
  .long no_value, lights_name, lights_text
no_value: .long -1
lights_on_picture: .long 230
lights_off_picture: .long 231
stop_name: .asciz "translateCommandStop"
stop_text: .asciz "translateCommandStopDescription"
move_name: .asciz "translateCommandMove"
move_text: .asciz "translateCommandMoveDescription"
attack_name: .asciz "translateCommandAttack"
attack_text: .asciz "translateCommandAttackDescription"
point_name: .asciz "translateCommandAttackOnPoint"
point_text: .asciz "translateCommandAttackOnPointDescription"
lights_name: .asciz "translateCommandLights"
lights_text: .asciz "translateCommandLightsDescription"
lights_on_name: .asciz "translateCommandLightsOn"
lights_on_text: .asciz "translateCommandLightsOnDescription"
lights_off_name: .asciz "translateCommandLightsOff"
lights_off_text: .asciz "translateCommandLightsOffDescription"
