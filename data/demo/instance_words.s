# The save and the load of a script's own instance words, for the scripts to `.include`.
#
# serialise_instance_words end: the body of function_1(instance), which saves or loads (native
# 8 serialises one word) each instance word from offset 8, the first the script owns, up to the
# offset end, in that order; a save written by one is what the same script loads again.
  .macro serialise_instance_words end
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
  cmpl $\end, %edx
  jne 4b
  xorl %eax, %eax
  ret $4
  .endm
