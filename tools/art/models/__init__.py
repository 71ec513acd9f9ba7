"""The game's models, one module per family; each exposes build(out_dir) -> [written paths]."""
