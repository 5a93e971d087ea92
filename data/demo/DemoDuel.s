# The demo duel's mission script, assembled with `as --32` and packed by the demo data tool.
# Function 0 is its timer: each call counts one tick in instance word 2 and, every 100 ticks,
# raises the alarm count in word 4. Event 0 (an artefact taken) keeps the tick it came at in
# word 3.
  .set instance_size, 20
  .text
  nop
function_0:
  movl 4(%esp), %ecx
  movl 8(%ecx), %eax
  incl %eax
  movl %eax, 8(%ecx)
  xorl %edx, %edx
  movl $100, %ebx
  divl %ebx
  testl %edx, %edx
  jnz 1f
  incl 16(%ecx)
1:
  xorl %eax, %eax
  ret $4
event_0:
  movl 4(%esp), %ecx
  movl 8(%ecx), %eax
  movl %eax, 12(%ecx)
  xorl %eax, %eax
  ret $8
