CMakeFiles/pw_game.dir/game/anchor.cpp.o: /work/main/game/anchor.cpp \
 /usr/include/stdc-predef.h
