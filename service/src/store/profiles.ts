import type Database from "better-sqlite3";

export interface ProfileFields {
  banner: string | null;
  bio: string | null;
  decoration: string | null;
  cardFrame: string | null;
}

const kEmpty: ProfileFields = { banner: null, bio: null, decoration: null, cardFrame: null };

/** What a user shows on their profile card besides their name and avatar. */
export class Profiles {
  constructor(private readonly db: Database.Database) {}

  of(userId: string): ProfileFields {
    const row = this.db
      .prepare("SELECT banner, bio, decoration, card_frame FROM profiles WHERE user_id = ?")
      .get(userId) as
      | { banner: string | null; bio: string | null; decoration: string | null; card_frame: string | null }
      | undefined;
    return row
      ? { banner: row.banner, bio: row.bio, decoration: row.decoration, cardFrame: row.card_frame }
      : { ...kEmpty };
  }

  /** Fields left undefined keep their value. */
  update(userId: string, change: Partial<ProfileFields>): void {
    const next = {
      ...this.of(userId),
      ...Object.fromEntries(Object.entries(change).filter(([, v]) => v !== undefined)),
    };
    this.db
      .prepare(
        `INSERT INTO profiles (user_id, banner, bio, decoration, card_frame) VALUES (?, ?, ?, ?, ?)
         ON CONFLICT (user_id) DO UPDATE SET banner = excluded.banner, bio = excluded.bio,
           decoration = excluded.decoration, card_frame = excluded.card_frame`,
      )
      .run(userId, next.banner, next.bio, next.decoration, next.cardFrame);
  }
}
