"""Asset generator modules: each module with generate(out_dir) writes one family of assets."""
