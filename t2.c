/*
 * Opens the database named by the first argument and runs four statements in order, printing each
 * with its result code and error text.
 */
#include <sqlite3.h>
#include <stdio.h>
static void ex(sqlite3*db,const char*s){char*e=0;int rc=sqlite3_exec(db,s,0,0,&e);printf("%s -> %d %s\n",s,rc,e?e:"");}
/* A busy timeout of zero turns off waiting, so a lock held by another connection makes a statement
   return SQLITE_BUSY at once. */
int main(int argc,char**argv){ sqlite3*db; sqlite3_open_v2(argv[1],&db,SQLITE_OPEN_READWRITE,0); sqlite3_busy_timeout(db,0);
ex(db,"PRAGMA locking_mode=EXCLUSIVE"); ex(db,"BEGIN EXCLUSIVE"); ex(db,"COMMIT"); ex(db,"PRAGMA journal_mode=DELETE"); sqlite3_close(db); return 0;}
