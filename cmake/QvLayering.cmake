# Keeps the direction of dependencies honest: the subsystems sit under the
# shell, which hosts them through interfaces and registries, so no target of
# a subsystem's folder may reach the shell's program libraries, directly or
# through anything it links. Called once every folder has been added.

# The targets made in `dir` and every folder below it.
function(_qv_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _qv_targets_under(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets `target` links, privately or through its interface, with the
# link-only wrapper taken off; other generator expressions, plain library
# names and link flags are not targets of this build and are left out.
function(_qv_linked_targets target out)
  set(items)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(private ${target} LINK_LIBRARIES)
    if(private)
      list(APPEND items ${private})
    endif()
  endif()
  get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
  if(public)
    list(APPEND items ${public})
  endif()
  set(result)
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:([^<>$]+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "[$<>]" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    list(APPEND result ${item})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# qv_check_subsystem_links(FOLDERS <folders...> FORBIDDEN <targets...>)
# Stops the configuration, naming the chain of links, when a target under one
# of FOLDERS (relative to the source root; absent folders are skipped) links
# one of FORBIDDEN.
function(qv_check_subsystem_links)
  cmake_parse_arguments(L "" "" "FOLDERS;FORBIDDEN" ${ARGN})
  foreach(folder IN LISTS L_FOLDERS)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      continue()
    endif()
    _qv_targets_under(${CMAKE_SOURCE_DIR}/${folder} targets)
    foreach(start IN LISTS targets)
      # Walk everything `start` reaches; each queued target carries the chain
      # of links that led to it, for the message.
      set(queue ${start})
      set(chains ${start})
      set(seen ${start})
      while(queue)
        list(POP_FRONT queue current)
        list(POP_FRONT chains chain)
        get_target_property(imported ${current} IMPORTED)
        if(imported)
          continue()  # packages of the system never link our libraries
        endif()
        _qv_linked_targets(${current} linked)
        foreach(next IN LISTS linked)
          if(next IN_LIST L_FORBIDDEN)
            message(FATAL_ERROR "${folder}/ must not link the shell's program libraries: "
                                "${chain} -> ${next}. A subsystem reaches the shell through the "
                                "host interfaces and registries of qv_shell_base.")
          endif()
          if(NOT next IN_LIST seen)
            list(APPEND seen ${next})
            list(APPEND queue ${next})
            list(APPEND chains "${chain} -> ${next}")
          endif()
        endforeach()
      endwhile()
    endforeach()
  endforeach()
endfunction()
