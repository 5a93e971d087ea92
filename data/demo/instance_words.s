# The instance-word pieces the demo's scripts share, brought in with `.include "instance_words.s"`
# (the demo data tool assembles with its source folder on the include path). Macros only: a
# script gets code only where it uses one.

# keep_choice offset: the start of an option's function (instance, choice), which keeps the
# choice it is told in the instance word at that byte offset; %ecx is then the instance and
# %eax the choice.
  .macro keep_choice offset
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, \offset(%ecx)
  .endm

# save_words first, end: the whole of function 1 (instance), which a saved game runs to write
# the script's words and a load to read them back: the instance words from byte offset first
# (8 is the first a script owns) up to end, each through SerializeInt (native 8, the word's
# address), in that order. It answers 0. Its loop label is its own, so a script's numbered
# labels around it keep their targets.
  .macro save_words first, end
  movl 4(%esp), %ecx
  movl $\first, %edx
save_words_next\@:
  pushl %ecx
  pushl %edx
  leal (%ecx,%edx), %eax
  pushl %eax
  call native_8
  popl %edx
  popl %ecx
  addl $4, %edx
  cmpl $\end, %edx
  jne save_words_next\@
  xorl %eax, %eax
  ret $4
  .endm
