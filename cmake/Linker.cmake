# Links with lld when it is installed: it links the test programs about twice as fast as the
# default linker. Without it the default linker is used.
option(ORBRAIL_USE_LLD "Link with lld when it is installed" ON)
if(ORBRAIL_USE_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld ORBRAIL_HAVE_LLD)
    if(ORBRAIL_HAVE_LLD)
        target_link_options(orbrail_options INTERFACE -fuse-ld=lld)
    endif()
endif()
