import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { newId } from "../ids.ts";

export interface SupportLog {
  userId: string;
  receivedAt: number;
  text: string;
}

/** Log exports sent to support, one text file each, named by time, sender and a random id. */
export class SupportLogs {
  constructor(private readonly folder: string) {
    mkdirSync(folder, { recursive: true });
  }

  save(userId: string, text: string, now = Date.now()): void {
    // The user id is ours (a random id), never the sender's own text, so it cannot steer the path.
    writeFileSync(
      join(this.folder, `${now}_${userId}_${newId()}.txt`),
      text,
      "utf8",
    );
  }

  list(): SupportLog[] {
    return readdirSync(this.folder)
      .filter((name) => name.endsWith(".txt"))
      .sort()
      .map((name) => {
        const [time, userId] = name.split("_");
        return {
          userId: userId ?? "",
          receivedAt: Number(time),
          text: readFileSync(join(this.folder, name), "utf8"),
        };
      });
  }
}
