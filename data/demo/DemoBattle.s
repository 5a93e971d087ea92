# The demo battle, the game type the setup screen offers, assembled with `as --32` and packed by
# the demo data tool into Scripts\GameTypes\Single\DemoBattle.ubx; a game started with it runs
# it as world 0's mission script. Its answers to the setup screen: event 8 (0), event 9 (1: the
# players choose their races), event 10 (0). Function 4 is its option, the start money (1000,
# 3000 or 5000; function 2 makes 3000 the choice), kept in instance word 3.
# State 0 runs once a tick; instance word 2 counts the ticks. On the first it gives each
# player of the first eight slots a bank, the chosen money, the mission's production point of
# its number (where the map has one), a production list of the duel's armed units, of which
# the player's technology keeps its own race's, and the buildings North buys (the barracks,
# which its tank needs, the artillery post and the pillbox). With the races the players choose,
# the map's objects of the players are not placed, so each side starts with its money alone.
# Its end: every 20 ticks a side still in the game that has had a unit (instance word 4, a bit
# per player) and has none left is out (Defeat: the person's own side hears its defeat, another
# side's end is announced); once one side or none is left in the game, the side left wins
# (Victory, which the person hears when it is theirs), the tick is kept in word 5, and 100
# ticks later the game ends on its own (EndGame), its statistics over the race's picture of a
# mission won or lost, as the victory or the defeat set the mission's result.
# Function 1 saves and loads words 2 to 5 (the ticks, the money's choice, the sides that have
# had a unit, the tick the battle was decided) with the game: a loaded battle neither hands the
# players their money again nor forgets who is out.
# Natives (stdcall, the receiver first): 2311 GetPlayer(number) of the mission host; on a
# player 1183 SetPlayerBankCapacity, 1354 SetMoney, 1188 CaptureProductionPoint(number), 1231
# AddProductionUnit(name), 1227 AddProductionBuilding(name), 1249 IsInGame, 1327
# GetNumberOfUnits, 1311 Defeat, 1310 Victory; 528 EndGame(picture) without a host; 8
# SerializeInt (the word's address).
  .include "instance_words.s"
  .set instance_size, 24
  .set bank_capacity, 100000
  .set player_count, 8
  .set check_period, 20
  .set end_delay, 100
  .set north_race, 1
  .data
tank_name:
  .asciz "TANK"
squad_name:
  .asciz "SQUAD"
enemy_tank_name:
  .asciz "ENEMYTANK"
car_name:
  .asciz "ARMOUREDCAR"
artillery_name:
  .asciz "ARTILLERY"
barracks_name:
  .asciz "BARRACKS"
post_name:
  .asciz "ARTYPOST"
pillbox_name:
  .asciz "PILLBOX"
  .balign 4
money_values:
  .long 1000, 3000, 5000
# The option's descriptor: its choice count, the instance offset of the choice, two words
# unused; then per choice its value, text and description; then its title likewise.
options_4:
  .long 3, 12, 0, 0
  .long money_values, money_1000, 0
  .long money_values+4, money_3000, 0
  .long money_values+8, money_5000, 0
  .long 0, money_title, 0
money_title:
  .asciz "translateDemoStartMoney"
money_1000:
  .asciz "translateDemoStartMoney1000"
money_3000:
  .asciz "translateDemoStartMoney3000"
money_5000:
  .asciz "translateDemoStartMoney5000"
  .balign 4
  .text
  nop
state_0:
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 16(%esp), %edi
  movl 8(%edi), %eax
  incl 8(%edi)
  testl %eax, %eax
  jnz check
  xorl %ebx, %ebx
give_money:
  pushl %ebx
  pushl -12(%edi)
  call native_2311
  testl %eax, %eax
  jz 1f
  movl %eax, %esi
  pushl $bank_capacity
  pushl %esi
  call native_1183
  movl 12(%edi), %eax
  cmpl $2, %eax
  jbe 2f
  movl $1, %eax
2:
  pushl money_values(,%eax,4)
  pushl %esi
  call native_1354
  pushl %ebx
  pushl %esi
  call native_1188
  .irp unit, tank_name, squad_name, enemy_tank_name, car_name, artillery_name
  pushl $\unit
  pushl %esi
  call native_1231
  .endr
  .irp building, barracks_name, post_name, pillbox_name
  pushl $\building
  pushl %esi
  call native_1227
  .endr
1:
  incl %ebx
  cmpl $player_count, %ebx
  jb give_money
  jmp done
check:
  movl 20(%edi), %edx
  testl %edx, %edx
  jz 3f
  addl $end_delay, %edx
  cmpl %eax, %edx
  jne done
  pushl $0
  call native_528
  jmp done
3:
  xorl %edx, %edx
  movl $check_period, %ecx
  divl %ecx
  testl %edx, %edx
  jnz done
# The sides still in the game counted in %ebp; one that has had a unit and has none is out.
  pushl %ebp
  xorl %ebp, %ebp
  xorl %ebx, %ebx
next_side:
  call side_in_game
  testl %esi, %esi
  jz 1f
  incl %ebp
  pushl %esi
  call native_1327
  movl $1, %edx
  movl %ebx, %ecx
  shll %cl, %edx
  testl %eax, %eax
  jz 4f
  orl %edx, 16(%edi)
  jmp 1f
4:
  testl %edx, 16(%edi)
  jz 1f
  decl %ebp
  pushl %esi
  call native_1311
1:
  incl %ebx
  cmpl $player_count, %ebx
  jb next_side
  movl %ebp, %eax
  popl %ebp
# One side or none left in the game: the battle is decided, and the side left has won.
  cmpl $1, %eax
  ja done
  movl 8(%edi), %edx
  movl %edx, 20(%edi)
  xorl %ebx, %ebx
5:
  call side_in_game
  testl %esi, %esi
  jz 6f
  pushl %esi
  call native_1310
  jmp done
6:
  incl %ebx
  cmpl $player_count, %ebx
  jb 5b
done:
  xorl %eax, %eax
  popl %edi
  popl %esi
  popl %ebx
  ret $4

# side_in_game: %esi the player of number %ebx when it is still in the game, else 0.
side_in_game:
  pushl %ebx
  pushl -12(%edi)
  call native_2311
  movl %eax, %esi
  testl %esi, %esi
  jz 1f
  pushl %esi
  call native_1249
  testl %eax, %eax
  jnz 1f
  xorl %esi, %esi
1:
  ret

function_1:
  save_words 8, instance_size
function_2:
  movl 4(%esp), %ecx
  movl $1, 12(%ecx)
  ret $4
# function_4(instance, choice): the choice the setup screen tells.
function_4:
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, 12(%ecx)
  ret $8

event_8:
  xorl %eax, %eax
  ret $4
event_9:
  movl $1, %eax
  ret $4
event_10:
  xorl %eax, %eax
  ret $4
