import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type Database from "better-sqlite3";
import { newId } from "../ids.ts";

export type UploadKind = "image" | "attachment";

export interface StoredFile {
  id: string;
  kind: UploadKind;
  contentType: string;
  fileName: string;
  path: string;
}

/** Uploaded bytes live as files in a folder of their own, named by id alone; the table keeps what they are. */
export class Uploads {
  constructor(
    private readonly db: Database.Database,
    private readonly folder: string,
  ) {
    mkdirSync(folder, { recursive: true });
  }

  save(file: {
    ownerId: string;
    kind: UploadKind;
    contentType: string;
    fileName: string;
    bytes: Buffer;
  }): string {
    const id = newId();
    writeFileSync(join(this.folder, id), file.bytes);
    this.db
      .prepare(
        "INSERT INTO uploads (id, owner_id, kind, content_type, file_name, size, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      )
      .run(id, file.ownerId, file.kind, file.contentType, file.fileName, file.bytes.length, Date.now());
    return id;
  }

  file(id: string): StoredFile | undefined {
    const row = this.db
      .prepare("SELECT id, kind, content_type, file_name FROM uploads WHERE id = ?")
      .get(id) as { id: string; kind: UploadKind; content_type: string; file_name: string } | undefined;
    return (
      row && {
        id: row.id,
        kind: row.kind,
        contentType: row.content_type,
        fileName: row.file_name,
        path: join(this.folder, row.id),
      }
    );
  }
}
