CMakeFiles/pw_app.dir/app/anchor.cpp.o: /work/main/app/anchor.cpp \
 /usr/include/stdc-predef.h
