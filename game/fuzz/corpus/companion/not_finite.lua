sat_level=+inf
scene_level=1e300
