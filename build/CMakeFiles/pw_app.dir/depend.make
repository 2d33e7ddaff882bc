# Empty dependencies file for pw_app.
# This may be replaced when dependencies are built.
