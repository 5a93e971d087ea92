# The unit script every demo unit carries (tanks, cars, artillery and squads, of human and
# computer players). Until computer players exist it gives the only orders of the demo: each
# unit heads for the far bank of the river at its own row, West of the river to the east and
# the other way round, and is sent on again whenever it stands. Its weapons fire on their own.
# Instance words: 2 the goal column (0 until the first call), 3 the goal row.
# Natives (stdcall, the object first): 82 GetLocationY, 83 GetLocationX, 97 IsUnderWay,
# 115 MoveTo(x, y, level); 8 serialises a word of a save or load.
  .set instance_size, 16
  .set river_column, 48
  .set east_goal, 41
  .set west_goal, 47
  .set pause_ticks, 50
  .text
  nop
state_0:
  pushl %ebx
  pushl %esi
  movl 12(%esp), %ebx
  movl -12(%ebx), %esi
  cmpl $0, 8(%ebx)
  jne 1f
  pushl %esi
  call native_83
  movl $east_goal, %ecx
  cmpl $river_column, %eax
  jl 2f
  movl $west_goal, %ecx
2:
  movl %ecx, 8(%ebx)
  pushl %esi
  call native_82
  movl %eax, 12(%ebx)
1:
  pushl %esi
  call native_97
  testl %eax, %eax
  jnz 3f
  pushl $0
  pushl 12(%ebx)
  pushl 8(%ebx)
  pushl %esi
  call native_115
3:
  movl $pause_ticks, %eax
  popl %esi
  popl %ebx
  ret $4
# function_1(instance): the save and the load of the instance words (native 8 serialises one
# word), without which a loaded unit would choose its goal again from where it stands.
function_1:
  movl 4(%esp), %ecx
  movl $8, %edx
4:
  pushl %ecx
  pushl %edx
  leal (%ecx,%edx), %eax
  pushl %eax
  call native_8
  popl %edx
  popl %ecx
  addl $4, %edx
  cmpl $instance_size, %edx
  jne 4b
  xorl %eax, %eax
  ret $4
