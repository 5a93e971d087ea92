# The unit script every demo unit carries (tanks, cars, artillery and squads, of human and
# computer players). Until computer players exist it gives the only orders of the demo: each
# unit heads for the far bank of the river at its own row, West of the river to the east and
# the other way round, and is sent on again whenever it stands. Its weapons fire on their own.
# Instance words: 2 the goal column (0 until the first call), 3 the goal row.
# Natives (stdcall, the object first): 82 GetLocationY, 83 GetLocationX, 97 IsUnderWay,
# 115 MoveTo(x, y, level); 8 serialises a word of a save or load.
  .include "instance_words.s"
  .include "far_bank.s"
  .set instance_size, 16
  .text
  nop
state_0:
  far_bank_state
# function_1(instance): the save and the load of the instance words (native 8 serialises one
# word), without which a loaded unit would choose its goal again from where it stands.
function_1:
  save_words 8, instance_size
