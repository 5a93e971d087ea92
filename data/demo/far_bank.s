# What every demo unit does until a player orders it, for the unit scripts to `.include`: it
# heads for the far bank of the river at its own row, West of the river to the east and the
# other way round, and is sent on again whenever it stands.
# Instance words: 2 the goal column (0 until the first call), 3 the goal row.
# Natives (stdcall, the object first): 82 GetLocationY, 83 GetLocationX, 97 IsUnderWay,
# 115 MoveTo(x, y, level).
  .set river_column, 48
  .set east_goal, 41
  .set west_goal, 47
  .set pause_ticks, 50

# far_bank_state ordered: the body of state_0(instance), called again after pause_ticks. With
# ordered, the offset of an instance word, the unit stays as it is once that word is set.
  .macro far_bank_state ordered
  pushl %ebx
  pushl %esi
  movl 12(%esp), %ebx
  movl -12(%ebx), %esi
  .ifnb \ordered
  cmpl $0, \ordered(%ebx)
  jne 3f
  .endif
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
  .endm
