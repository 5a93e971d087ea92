# The construction unit's script, for human and computer owners alike. It carries out the
# player's orders: 5 CommandStop, 7 CommandMove to a cell, 31 CommandBuildWall and
# 34 CommandBuildNarrowBridge between the two cells clicked. A build order plans the job and
# stays the unit's current order until the job is done: the state function then drives the
# unit to a cell beside the next piece, starts the piece there, passes on to the next one when
# the piece is done (or the cell cannot take a wall any more) and ends the order when no piece
# is left.
# Instance words: 2 set while a build order runs, 3 set once the current piece was seen under
# way, 4 the column of the cell to work from.
# Natives (stdcall, the object first): 97 IsUnderWay, 104 StopMovement, 115 MoveTo(x, y,
# level), 151 AdvanceOrders(result), 267 AdvanceToNextCell, 268 HasWorkLeft,
# 269 GetTargetCellLevel, 270 GetTargetCellY, 271 GetTargetCellX, 273 CanWorkOnCell(x, y,
# level), 275 PlanConstruction(x1, y1, level1, x2, y2, level2), 276 GetWorkCellLevel,
# 277 GetWorkCellY, 278 ComputeWorkCell (the column), 280 IsAtWorkCell, 281 GetBuildKind,
# 282 SetBuildKind(kind), 284 IsConstructing, 285 StartConstructionJob.
  .set instance_size, 20
  .set pause_ticks, 5
  .set kind_wall, 2
  .set kind_narrow_bridge, 6
  .text
  nop
state_0:
  pushl %ebx
  pushl %esi
  movl 12(%esp), %ebx
  movl -12(%ebx), %esi
  cmpl $0, 8(%ebx)
  je 9f
  pushl %esi
  call native_284
  testl %eax, %eax
  jz 1f
  movl $1, 12(%ebx)
  jmp 9f
1:
  pushl %esi
  call native_97
  testl %eax, %eax
  jnz 9f
# The piece seen under way is done: on to the next.
  cmpl $0, 12(%ebx)
  je 2f
  movl $0, 12(%ebx)
  pushl %esi
  call native_267
2:
  pushl %esi
  call native_268
  testl %eax, %eax
  jnz 3f
  movl $0, 8(%ebx)
  pushl $0
  pushl %esi
  call native_151
  jmp 9f
# A wall's next cell that cannot take a piece (a unit came to stand there) is passed over.
3:
  pushl %esi
  call native_281
  cmpl $kind_wall, %eax
  jne 4f
  pushl %esi
  call native_269
  pushl %eax
  pushl %esi
  call native_270
  pushl %eax
  pushl %esi
  call native_271
  pushl %eax
  pushl %esi
  call native_273
  testl %eax, %eax
  jnz 4f
  pushl %esi
  call native_267
  jmp 9f
4:
  pushl %esi
  call native_280
  testl %eax, %eax
  jz 5f
  pushl %esi
  call native_285
  jmp 9f
5:
  pushl %esi
  call native_278
  movl %eax, 16(%ebx)
  pushl %esi
  call native_276
  pushl %eax
  pushl %esi
  call native_277
  pushl %eax
  pushl 16(%ebx)
  pushl %esi
  call native_115
9:
  movl $pause_ticks, %eax
  popl %esi
  popl %ebx
  ret $4
function_5:
  pushl %esi
  movl 8(%esp), %esi
  movl $0, 8(%esi)
  pushl $0
  pushl -12(%esi)
  call native_282
  pushl -12(%esi)
  call native_104
  popl %esi
  xorl %eax, %eax
  ret $4
function_7:
  pushl %esi
  movl 8(%esp), %esi
  movl $0, 8(%esi)
  pushl $0
  pushl -12(%esi)
  call native_282
  pushl 20(%esp)
  pushl 20(%esp)
  pushl 20(%esp)
  pushl -12(%esi)
  call native_115
  popl %esi
  xorl %eax, %eax
  ret $16
function_31:
  movl $kind_wall, %ecx
  jmp plan_job
function_34:
  movl $kind_narrow_bridge, %ecx
# The job of the kind in %ecx between the two cells; the order stays current while it runs
# (answer 1), or ends at once when nothing can be planned there (answer 0).
plan_job:
  pushl %esi
  movl 8(%esp), %esi
  pushl %ecx
  pushl -12(%esi)
  call native_282
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  pushl -12(%esi)
  call native_275
  movl %eax, 8(%esi)
  movl $0, 12(%esi)
  popl %esi
  ret $28
  .data
# Plain option lists: no choices, the command's name and description, no picture; flag 1, the
# command can be given (its tooltip names its key).
options_5:
  .long 0, 0, 0, 1
  .long no_value, stop_name, stop_text
options_7:
  .long 0, 0, 0, 1
  .long no_value, move_name, move_text
options_31:
  .long 0, 0, 0, 1
  .long no_value, wall_name, wall_text
options_34:
  .long 0, 0, 0, 1
  .long no_value, bridge_name, bridge_text
no_value: .long -1
stop_name: .asciz "translateCommandStop"
stop_text: .asciz "translateCommandStopDescription"
move_name: .asciz "translateCommandMove"
move_text: .asciz "translateCommandMoveDescription"
wall_name: .asciz "translateCommandBuildWall"
wall_text: .asciz "translateCommandBuildWallDescription"
bridge_name: .asciz "translateCommandBuildNarrowBridge"
bridge_text: .asciz "translateCommandBuildNarrowBridgeDescription"
