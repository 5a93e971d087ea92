# orvanta_batch_lengths(OUT SIZE NAME...): the lengths of the batches the sorted source names
# fall into, in order. A batch of at least half the size ends after a name that hashes to a
# multiple of half the size, and one of twice the size ends anyway: about the size a batch.
# Where a batch ends hangs on the names in it, not on their places in the list, so a source
# added or removed changes its own batch, seldom the next one or two, and leaves the rest. No
# more names than the size stay in one batch.
function(orvanta_batch_lengths out size)
  set(_names ${ARGN})
  list(LENGTH _names _total)
  math(EXPR _longest "2 * ${size}")
  math(EXPR _shortest "(${size} + 1) / 2")
  set(_lengths "")
  set(_count 0)
  set(_left ${_total})
  foreach(_name IN LISTS _names)
    math(EXPR _count "${_count} + 1")
    math(EXPR _left "${_left} - 1")
    string(MD5 _hash "${_name}")
    string(SUBSTRING ${_hash} 0 6 _hash)
    math(EXPR _key "0x${_hash} % ${_shortest}")
    set(_ends FALSE)
    if(_left EQUAL 0)
      set(_ends TRUE)
    elseif(_total GREATER size AND ((_key EQUAL 0 AND NOT _count LESS _shortest)
                                    OR _count EQUAL _longest))
      set(_ends TRUE)
    endif()
    if(_ends)
      list(APPEND _lengths ${_count})
      set(_count 0)
    endif()
  endforeach()
  set(${out} ${_lengths} PARENT_SCOPE)
endfunction()
