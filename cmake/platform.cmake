# The platform layer, where every system call of the program lives, in rooms.
# Each room is a static library that links only the rooms it may use, so an
# edge the wrong way fails the link; scripts/check_rooms.sh holds every
# #include to the same table. From the bottom up:
#   base     descriptors, errors, signals, time limits, processes: no program ideas
#   names    the bytes of file names: DBCS lead bytes, case folding
#   rewrite  the safe rewrite on host paths and its secure walk (only the
#            platform's own rooms include these headers)
#   drives   the drive table, its letters, and the program's Windows-style paths
#   files    file access by those paths: reads, rewrites, copies, the sweep
#   search   folder enumeration, masks and listings
#   config   where the settings live and the private-profile files
set(TRIMWELL_PLATFORM_ROOMS base names rewrite drives files search config)

# The sources that hold fault points (base/faults.h). The programs get them
# without the points; the tests link a second build with the points
# (trimwell_fault_points), whose objects come before the room libraries on the
# link line and so stand in for their members.
set(TRIMWELL_FAULT_POINT_SOURCES
  src/platform/rewrite/file_metadata.cpp
  src/platform/rewrite/lease.cpp
  src/platform/rewrite/metadata_probe.cpp
  src/platform/rewrite/rewrite_target.cpp
  src/platform/drives/drives.cpp
  src/platform/files/rewrite_group.cpp
)

find_package(Threads REQUIRED)

# trimwell_platform_room(<room> SOURCES ... USES <lower rooms>)
function(trimwell_platform_room room)
  cmake_parse_arguments(ROOM "" "" "SOURCES;USES" ${ARGN})
  add_library(trimwell_platform_${room} STATIC ${ROOM_SOURCES})
  target_include_directories(trimwell_platform_${room} PUBLIC src)
  foreach(lower IN LISTS ROOM_USES)
    target_link_libraries(trimwell_platform_${room} PUBLIC trimwell_platform_${lower})
  endforeach()
endfunction()

trimwell_platform_room(base SOURCES
  src/platform/base/controlling_terminal.cpp
  src/platform/base/interrupts.cpp
  src/platform/base/io_error.cpp
  src/platform/base/process.cpp
  src/platform/base/pseudo_file_systems.cpp
  src/platform/base/time_limit.cpp
  src/platform/base/user_config.cpp
)
target_link_libraries(trimwell_platform_base PUBLIC Threads::Threads)

trimwell_platform_room(names USES base SOURCES
  src/platform/names/file_name_case.cpp
  src/platform/names/lead_bytes.cpp
)

trimwell_platform_room(rewrite USES base SOURCES
  src/platform/rewrite/file_metadata.cpp
  src/platform/rewrite/lease.cpp
  src/platform/rewrite/metadata_probe.cpp
  src/platform/rewrite/rewrite_target.cpp
  src/platform/rewrite/secure_path.cpp
  src/platform/rewrite/share_locks.cpp
)

trimwell_platform_room(drives USES base names rewrite SOURCES
  src/platform/drives/current_folder.cpp
  src/platform/drives/drives.cpp
  src/platform/drives/full_paths.cpp
  src/platform/drives/host_probe.cpp
  src/platform/drives/letter_memory.cpp
  src/platform/drives/mount_table.cpp
  src/platform/drives/path_probe.cpp
  src/platform/drives/paths.cpp
  src/platform/drives/volume_notices.cpp
)

trimwell_platform_room(files USES base rewrite drives SOURCES
  src/platform/files/files.cpp
  src/platform/files/output_folder.cpp
  src/platform/files/rewrite_group.cpp
  src/platform/files/run_folders.cpp
  src/platform/files/stale_temporaries.cpp
)

trimwell_platform_room(search USES base names drives SOURCES
  src/platform/search/dir_entries.cpp
  src/platform/search/dir_search.cpp
  src/platform/search/folder_listing.cpp
  src/platform/search/folder_read.cpp
  src/platform/search/name_mask.cpp
)

trimwell_platform_room(config USES base drives files SOURCES
  src/platform/config/private_profile.cpp
  src/platform/config/project_files.cpp
  src/platform/config/settings_location.cpp
  src/platform/config/shipped_files.cpp
)

# The whole layer, for the floors above it.
add_library(trimwell_platform INTERFACE)
foreach(room IN LISTS TRIMWELL_PLATFORM_ROOMS)
  target_link_libraries(trimwell_platform INTERFACE trimwell_platform_${room})
endforeach()
