(area 32767 32767)
(area 4096 4096 (terrain "4096a"))
(world 4096)
