// What a page cannot do that the desktop code may ask for. A browser starts no processes: the
// desktop notification tool (notifications.desktop, off by default) is then reported missing,
// as on a desktop without it.
#include <errno.h>
#include <spawn.h>

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
  (void)pid;
  (void)file;
  (void)actions;
  (void)attr;
  (void)argv;
  (void)envp;
  return ENOSYS;
}
