// A room's avatars wear the frame their owner chose; the profile is asked once per person for the page's life.
import { useEffect, useState } from "react";
import { api } from "../../core/api.ts";
import { pictureUrl } from "../../core/addresses.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { AvatarFrame } from "../../shell/ui/cosmetics/AvatarFrame.tsx";

const decorations = new Map<string, Promise<string | null>>();

/** The frame id a person's profile names, or none when the profile cannot be read. */
export function decorationOf(userId: string): Promise<string | null> {
  let known = decorations.get(userId);
  if (!known) {
    known = api.getProfile(userId).then(
      (profile) => profile.decoration,
      () => null,
    );
    decorations.set(userId, known);
  }
  return known;
}

/** Tests start each case with nobody's profile asked yet. */
export const forgetDecorations = (): void => decorations.clear();

export function DecoratedAvatar({
  userId,
  name,
  image,
  size,
}: {
  userId: string;
  name: string;
  image: string | null;
  size: number;
}) {
  const [decoration, setDecoration] = useState<{ userId: string; id: string | null } | null>(null);
  useEffect(() => {
    let live = true;
    void decorationOf(userId).then((id) => live && setDecoration({ userId, id }));
    return () => {
      live = false;
    };
  }, [userId]);
  // A frame that arrived for the tile's previous person is not this one's.
  const frame = decoration?.userId === userId ? decoration.id : null;
  return (
    <AvatarFrame id={frame} size={size}>
      <Avatar name={name} image={pictureUrl(image)} size={size} />
    </AvatarFrame>
  );
}
