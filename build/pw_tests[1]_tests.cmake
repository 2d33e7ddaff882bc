add_test([=[Routines.FirstStepRunsAtLaunchAndWaitZeroResumesNextFrame]=]  /work/main/build/pw_tests [==[--gtest_filter=Routines.FirstStepRunsAtLaunchAndWaitZeroResumesNextFrame]==] --gtest_also_run_disabled_tests)
set_tests_properties([=[Routines.FirstStepRunsAtLaunchAndWaitZeroResumesNextFrame]=]  PROPERTIES WORKING_DIRECTORY /work/main/build SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==] TIMEOUT 600)
set(  pw_tests_TESTS Routines.FirstStepRunsAtLaunchAndWaitZeroResumesNextFrame)
