# Empty dependencies file for pw_tests.
# This may be replaced when dependencies are built.
