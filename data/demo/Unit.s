# The unit script every demo unit carries (tanks, cars, artillery and squads, of human and
# computer players): no behaviour of its own yet, so the engine's defaults drive the unit.
  .set instance_size, 8
  .text
  nop
  ret
