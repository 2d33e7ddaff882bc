# Empty dependencies file for pw_engine.
# This may be replaced when dependencies are built.
