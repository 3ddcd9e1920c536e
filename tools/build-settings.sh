# Sourced by run.sh and test.sh: the folder and settings of the build that run.sh
# starts the editor from and that test.sh runs its first round of tests in. One set
# for both, so that neither rebuilds what the other has built.
main_build=build
main_build_settings=(-DCMAKE_BUILD_TYPE=Debug -DTROVELA_WERROR=ON)
