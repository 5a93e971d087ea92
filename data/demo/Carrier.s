# The carrier's unit script, assembled with `as --32` and packed by the demo data tool under the
# key of the transport class, for both kinds of owner: it brings the computer players' buildings.
# Command 52 brings the kit it carries to the site (x, y, level, direction) and keeps the order
# until the building stands, command 9 drives back, 7 and 5 as an armed unit's; a squad's carrier
# waits on command 8 until it has arrived, on command 50 until its passengers are out, and on
# command 9 until it is back, where it goes.
# Instance words: 2..5 the site, 6 the phase (0 none, 1 driving to the drop cell, 2 dropping,
# 3 arriving, 4 letting passengers out, 5 going back to go, 6 emptied), 7 the tries left to reach a drop cell or the looks left
# for the passengers.
# Natives (stdcall, the object first): 27 RequestRecycling, 97 IsUnderWay, 341 GetNumberOfPassengers,
# 344 IsUnloadingPassengers, 347 UnloadPassengers(single), 104 StopMovement, 105 MoveToObject,
# 115 MoveTo(x, y, level), 151 AdvanceOrders(0), 335 AbandonBuildingDelivery(x, y, level,
# direction), 336 CanDropBuildingHere, 337..339 the drop cell's level, y and x,
# 340 FindDropPosition, 343 IsDroppingBuilding, 346 DropBuilding; 8 SerializeInt.
  .set instance_size, 32
  .text
  nop
state_0:
  pushl %ebx
  pushl %esi
  movl 12(%esp), %ebx
  movl -12(%ebx), %esi
  movl 24(%ebx), %eax
  cmpl $1, %eax
  je driving
  cmpl $2, %eax
  je dropping
  cmpl $3, %eax
  je arriving
  cmpl $4, %eax
  je unloading
  cmpl $5, %eax
  je returning
  jmp done
arriving:
  pushl %esi
  call native_97
  testl %eax, %eax
  jnz done
  jmp finished
unloading:
  decl 28(%ebx)
  jle emptied
  pushl %esi
  call native_344
  testl %eax, %eax
  jnz done
  pushl %esi
  call native_341
  testl %eax, %eax
  jnz done
emptied:
  movl $6, 24(%ebx)
  pushl $0
  pushl %esi
  call native_151
  jmp done
returning:
  pushl %esi
  call native_97
  testl %eax, %eax
  jnz done
  pushl %esi
  call native_27
  jmp finished
driving:
  pushl %esi
  call native_97
  testl %eax, %eax
  jnz done
  pushl 20(%ebx)
  pushl 16(%ebx)
  pushl 12(%ebx)
  pushl 8(%ebx)
  pushl %esi
  call native_336
  testl %eax, %eax
  jz retry
  pushl 20(%ebx)
  pushl 16(%ebx)
  pushl 12(%ebx)
  pushl 8(%ebx)
  pushl %esi
  call native_346
  movl $2, 24(%ebx)
  jmp done
retry:
  decl 28(%ebx)
  jle give_up
  pushl %ebx
  call drive_to_drop_cell
  jmp done
give_up:
  pushl 20(%ebx)
  pushl 16(%ebx)
  pushl 12(%ebx)
  pushl 8(%ebx)
  pushl %esi
  call native_335
  jmp finished
dropping:
  pushl %esi
  call native_343
  testl %eax, %eax
  jnz done
finished:
  movl $0, 24(%ebx)
  pushl $0
  pushl %esi
  call native_151
done:
  movl $10, %eax
  popl %esi
  popl %ebx
  ret $4

# drive_to_drop_cell(instance): to the cell beside the site the carrier sets the kit down from.
drive_to_drop_cell:
  pushl %ebx
  pushl %esi
  movl 12(%esp), %ebx
  movl -12(%ebx), %esi
  pushl 20(%ebx)
  pushl 16(%ebx)
  pushl 12(%ebx)
  pushl 8(%ebx)
  pushl %esi
  call native_340
  pushl %esi
  call native_337
  pushl %eax
  pushl %esi
  call native_338
  pushl %eax
  pushl %esi
  call native_339
  pushl %eax
  pushl %esi
  call native_115
  movl $1, 24(%ebx)
  popl %esi
  popl %ebx
  ret $4

function_52:
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, 8(%ecx)
  movl 12(%esp), %eax
  movl %eax, 12(%ecx)
  movl 16(%esp), %eax
  movl %eax, 16(%ecx)
  movl 20(%esp), %eax
  movl %eax, 20(%ecx)
  movl $5, 28(%ecx)
  pushl %ecx
  call drive_to_drop_cell
  movl $1, %eax
  ret $20
# function_9(instance, x, y, level): back to the production point; an emptied squad's carrier
# (phase 6) keeps the order (phase 5) until it is there, and then goes.
function_9:
  movl 4(%esp), %ecx
  cmpl $6, 24(%ecx)
  jne function_7
  movl $5, 24(%ecx)
  pushl %esi
  movl 8(%esp), %esi
  pushl 20(%esp)
  pushl 20(%esp)
  pushl 20(%esp)
  pushl -12(%esi)
  call native_115
  popl %esi
  movl $1, %eax
  ret $16
# function_8(instance, angle): a squad's carrier turns once it has arrived; it only waits for
# the arrival (phase 3), the way out being any side.
function_8:
  movl 4(%esp), %ecx
  movl $3, 24(%ecx)
  movl $1, %eax
  ret $8
# function_50(instance): the passengers get out; the order is kept (phase 4) until none is left
# in, for at most 100 looks.
function_50:
  pushl %esi
  movl 8(%esp), %esi
  movl $4, 24(%esi)
  movl $100, 28(%esi)
  pushl $0
  pushl -12(%esi)
  call native_347
  popl %esi
  movl $1, %eax
  ret $4

# function_1(instance): the save and the load of the site, the phase and the tries (native 8
# serialises one word), without which a loaded carrier would forget the kit it brings.
function_1:
  pushl %ebx
  movl 8(%esp), %ebx
  leal 8(%ebx), %eax
  pushl %eax
  call native_8
  leal 12(%ebx), %eax
  pushl %eax
  call native_8
  leal 16(%ebx), %eax
  pushl %eax
  call native_8
  leal 20(%ebx), %eax
  pushl %eax
  call native_8
  leal 24(%ebx), %eax
  pushl %eax
  call native_8
  leal 28(%ebx), %eax
  pushl %eax
  call native_8
  popl %ebx
  xorl %eax, %eax
  ret $4

# The commands a unit takes, which an armed unit's script shares: 5 stop, 7 move to the cell,
# 10 attack the object (the unit drives at it; its weapons fire at what comes in range on
# their own). Each command is done once the unit is under way.
function_5:
  pushl %esi
  movl 8(%esp), %esi
  pushl -12(%esi)
  call native_104
  popl %esi
  xorl %eax, %eax
  ret $4
function_7:
  pushl %esi
  movl 8(%esp), %esi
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
  pushl 12(%esp)
  pushl -12(%esi)
  call native_105
  popl %esi
  xorl %eax, %eax
  ret $8
